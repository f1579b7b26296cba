// SPDX-License-Identifier: MIT
#pragma once

#include "xml/MarkoraExport.h"

// Error codes carried by the XML library's exceptions (m_iErrorCode). The values are part of the
// library's interface: callers compare against them, so they never change.
class MARKORA_API XmlExceptionCodes
{
public:
    static constexpr int GENERIC_ERROR = 100;
    static constexpr int APPEND_CHILD = 101;
    static constexpr int NULL_ARGUMENT = 102;
    static constexpr int CANNOT_SET_VALUE = 103;
    static constexpr int BAD_FILEPATH_FORMAT = 104;
    static constexpr int SCHEMA_VALIDATION_FAILED = 105;
    static constexpr int XML_FILE_PARSE_FAILED = 106;
    static constexpr int LOAD_FAILED = 107;
    static constexpr int SAVE_FAILED = 108;
    static constexpr int DOCUMENT_NOT_LOADED = 109;
    static constexpr int CANNOT_SET_NIL = 110;
    static constexpr int INDEX_OUT_OF_RANGE = 111;
    static constexpr int REMOVE_CHILD = 112;
    static constexpr int GET_DIRECT_VALUE = 113;
    static constexpr int CREATE_NODE_ON_DOCUMENT_UNRELATED_NODE = 114;
    static constexpr int BAD_XSD_SCHEMA_CONTENT = 115;
    // A registered schema (file or text) that cannot be parsed: the check could not run.
    static constexpr int XSD_SCHEMA_NOT_PARSED = 116;
};
