// SPDX-License-Identifier: MIT
#pragma once

#include "xml/CsXsltStop.h"
#include "xml/MarkoraExport.h"

#include <atomic>
#include <functional>
#include <memory>

// The stop of a reading of a document on a worker thread, and where the reading is. The one who no longer wants the
// reading asks from any thread (Request); each stage looks at the stop of the thread it runs on as it begins (Begin)
// and as it goes: the parse at each piece of input it takes, the schema check at each node, the fill at each invoice
// line. A reading given up ends at the next look without a result, so that readings given up one after another do not
// go on taking the processor. A transformation the reading makes runs under the same stop (it is one). The thread's
// stop is set by a Scope, on every thread the reading runs on; without one every look goes on.
class MARKORA_API CsReadingStop : public CsXsltStop, public std::enable_shared_from_this<CsReadingStop>
{
public:
    // The stages of a reading in the order they come; a package's main document is read from the package first.
    enum Stage
    {
        stRead,
        stParse,
        stSchema,
        stRules,
        stSignature,
        stPage
    };
    // Told each stage as it begins, on the thread that begins it, before the stage looks at the stop.
    using Observer = std::function<void(Stage stage)>;

    explicit CsReadingStop(Observer observer = nullptr);

    // The stage begun last; stRead before any.
    Stage GetStage() const { return m_eStage.load(std::memory_order_acquire); }

    // Makes the stop the calling thread's while it lives (null: none); the one set before comes back after.
    class MARKORA_API Scope
    {
    public:
        explicit Scope(std::shared_ptr<CsReadingStop> stop);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<CsReadingStop> m_pStop;
        CsReadingStop* m_pOuter;
    };

    // The calling thread's stop, to hand on to a thread the reading starts; null without one.
    static std::shared_ptr<CsReadingStop> Current();
    // Whether the calling thread's reading was given up; false without one.
    static bool IsCurrentRequested();
    // The stage begins on the calling thread's reading: it becomes the reading's stage and is told to its observer.
    // False when the reading was given up, and the stage is then not to be done; true without a reading.
    static bool Begin(Stage stage);

private:
    Observer m_observer;
    std::atomic<Stage> m_eStage{stRead};
};
