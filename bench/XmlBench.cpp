// SPDX-License-Identifier: MIT
// Loading, schema validation, an XSLT report and the canonical digest of a 10,000-line invoice, each paired
// with the standard tool doing the same work on the same file in the same run: xmllint, xsltproc, and
// xmllint --c14n piped into sha256sum. Ratios are medians of the paired runs; peak memory is measured in
// a fresh process for both sides, ours in the small probe program (velmora_xml_probe). The shape rows load the
// document shapes whose parse time could grow faster than their size (one tag of many attributes or namespace
// declarations, many tags at the bound, deep nesting, long names, long texts, attribute defaults from the DTD,
// tags hidden from a byte-wise reading by a multi-byte encoding or a long declaration) at two or three sizes each,
// beside xmllint where it finishes in seconds: ours refuses what it must, and loads the rest in time linear in the
// size; among them the names and IDs libxml2 keeps in tables that stop growing. The memory rows give the peak of
// shapes whose nodes cost many times their bytes, ours and xmllint's. The scan row times the start-tag scan alone
// over the invoice, in the layer's pieces, beside the load.
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "XmlOperations.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocText.h"
#include "xml/detail/CsStartTagScan.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr int kInvoiceLines = 10000;

const char* const kReportStylesheet = R"xsl(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:i="http://isdoc.cz/namespace/2013" exclude-result-prefixes="i">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/i:Invoice">
    <html><head><title>Faktura <xsl:value-of select="i:ID"/></title></head><body>
      <h1>Faktura <xsl:value-of select="i:ID"/></h1>
      <p>Dodavatel: <xsl:value-of select="i:AccountingSupplierParty/i:Party/i:PartyName/i:Name"/></p>
      <p>Odběratel: <xsl:value-of select="i:AccountingCustomerParty/i:Party/i:PartyName/i:Name"/></p>
      <table>
        <tr><th>Č.</th><th>Popis</th><th>Množství</th><th>Cena</th><th>DPH %</th><th>Celkem</th></tr>
        <xsl:for-each select="i:InvoiceLines/i:InvoiceLine">
          <tr>
            <td><xsl:value-of select="i:ID"/></td>
            <td><xsl:value-of select="i:Item/i:Description"/><br/><small><xsl:value-of select="i:Note"/></small></td>
            <td><xsl:value-of select="i:InvoicedQuantity"/>&#160;<xsl:value-of select="i:InvoicedQuantity/@unitCode"/></td>
            <td><xsl:value-of select="format-number(i:UnitPrice, '#,##0.00')"/></td>
            <td><xsl:value-of select="i:ClassifiedTaxCategory/i:Percent"/></td>
            <td><xsl:value-of select="format-number(i:LineExtensionAmountTaxInclusive, '#,##0.00')"/></td>
          </tr>
        </xsl:for-each>
      </table>
      <p>Celkem k úhradě: <xsl:value-of select="format-number(i:LegalMonetaryTotal/i:PayableAmount, '#,##0.00')"/> Kč</p>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
)xsl";

struct Inputs
{
    std::string strInvoice;
    std::string strStylesheet;
    std::string strSchema;
    std::string strOutput;
    Inputs()
    {
        const std::string& folder = BenchTools::ScratchFolder();
        strInvoice = folder + "/invoice-10000.isdoc";
        strStylesheet = folder + "/report.xsl";
        strOutput = folder + "/report.html";
        strSchema = std::string(VELMORA_SHARED_DIR) + "/isdoc/schemas/6.0.2/isdoc-invoice-6.0.2.xsd";
        BenchTools::WriteFile(strInvoice, InvoiceGenerator::Make602(kInvoiceLines));
        BenchTools::WriteFile(strStylesheet, kReportStylesheet);
    }
};

const Inputs& GetInputs()
{
    static Inputs inputs;
    return inputs;
}

struct Operation
{
    const char* pszName;
    std::function<int(const std::vector<std::string>&)> ours;
    std::function<std::vector<std::string>()> ourArgs;
    std::function<std::vector<std::string>()> toolArgv;
};

const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations{
        {"load", XmlOperations::Load, [] { return std::vector<std::string>{GetInputs().strInvoice}; },
         [] {
             return std::vector<std::string>{"xmllint", "--noout", GetInputs().strInvoice};
         }},
        {"schema", XmlOperations::SchemaValidation,
         [] {
             return std::vector<std::string>{GetInputs().strSchema, GetInputs().strInvoice};
         },
         [] {
             return std::vector<std::string>{"xmllint", "--noout", "--schema", GetInputs().strSchema,
                                             GetInputs().strInvoice};
         }},
        {"xslt", XmlOperations::Xslt,
         [] {
             return std::vector<std::string>{GetInputs().strOutput, GetInputs().strStylesheet, GetInputs().strInvoice};
         },
         []
         {
             return std::vector<std::string>{"xsltproc", "-o", GetInputs().strOutput, GetInputs().strStylesheet,
                                             GetInputs().strInvoice};
         }},
        {"c14n-hash", XmlOperations::Hash, [] { return std::vector<std::string>{GetInputs().strInvoice}; },
         [] {
             return std::vector<std::string>{"sh", "-c", "xmllint --c14n \"$0\" | sha256sum", GetInputs().strInvoice};
         }},
    };
    return operations;
}

// The probe program beside this one: it links only the XML library, so its peak memory is that of the
// operation and the library, as xmllint's is that of the operation and libxml2.
std::string ProbePath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "velmora_xml_probe").string();
}

// One paired run per iteration: ours in this process, then the tool, then ours as a process of its own
// (the probe). The reported time is ours in this process; the counters carry both medians, the median of
// the paired ratios (time_ratio in this process, process_time_ratio process against process) and both
// peak memories.
void PairedAgainstTool(benchmark::State& state, const Operation& operation)
{
    const std::vector<std::string> args = operation.ourArgs();
    const std::vector<std::string> toolArgv = operation.toolArgv();
    std::vector<std::string> probe{ProbePath(), operation.pszName};
    probe.insert(probe.end(), args.begin(), args.end());
    std::vector<double> ours, tool, ratios, processRatios;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int result = operation.ours(args);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        const BenchTools::ToolRun run = BenchTools::RunTool(toolArgv);
        if (result != 0 || run.iExitCode != 0)
        {
            state.SkipWithError("the operation or the tool failed");
            return;
        }
        // Ours again as a process of its own (the probe), as the tool runs: start-up and a cold heap included.
        const BenchTools::ToolRun ourProcess = BenchTools::RunTool(probe);
        if (ourProcess.iExitCode != 0)
        {
            state.SkipWithError("the probe failed");
            return;
        }
        ours.push_back(seconds);
        tool.push_back(run.dSeconds);
        ratios.push_back(seconds / run.dSeconds);
        processRatios.push_back(ourProcess.dSeconds / run.dSeconds);
    }
    std::vector<double> ourRss, toolRss;
    for (int i = 0; i < 3; ++i)
    {
        ourRss.push_back(static_cast<double>(BenchTools::PeakMemoryKiB(probe)));
        toolRss.push_back(static_cast<double>(BenchTools::PeakMemoryKiB(toolArgv)));
    }
    const double ourMemory = BenchTools::Median(ourRss);
    const double toolMemory = BenchTools::Median(toolRss);
    state.counters["ours_ms"] = BenchTools::Median(ours) * 1e3;
    state.counters["tool_ms"] = BenchTools::Median(tool) * 1e3;
    state.counters["time_ratio"] = BenchTools::Median(ratios);
    state.counters["process_time_ratio"] = BenchTools::Median(processRatios);
    state.counters["ours_MiB"] = ourMemory / 1024;
    state.counters["tool_MiB"] = toolMemory / 1024;
    state.counters["memory_ratio"] = toolMemory > 0 ? ourMemory / toolMemory : 0;
}

// A document of about size bytes in one shape.
struct Shape
{
    const char* pszName;
    std::function<std::string(std::size_t size)> make;
    // xmllint beside ours up to this size: on one tag of 200,000 attributes it takes minutes.
    std::size_t nToolUpTo;
    std::vector<std::size_t> sizes;
};

// One tag: 25,000 attributes (xmllint's second), the 2.3 MB of 200,000 and four times that; the other shapes at 8
// and 32 MB.
const std::vector<std::size_t> kOneTagSizes{290000, 2300000, 9200000};
const std::vector<std::size_t> kSizes{8000000, 32000000};

std::string Repeat(const std::string& open, const std::string& part, const std::string& close, std::size_t size)
{
    std::string text = open;
    text.reserve(size + close.size() + part.size());
    while (text.size() + close.size() < size)
    {
        text += part;
    }
    return text + close;
}

// One empty element with attributes (or declarations) named prefix0, prefix1, ... up to the size.
std::function<std::string(std::size_t)> OneTag(const char* prefix, const char* value)
{
    return [prefix, value](std::size_t size)
    {
        std::string text = "<r";
        for (std::size_t i = 0; text.size() < size; ++i)
        {
            text += std::string(" ") + prefix + std::to_string(i) + "=\"" + value + "\"";
        }
        return text + "/>";
    };
}

std::string AttributesPart(std::size_t count, const char* prefix)
{
    std::string part;
    for (std::size_t i = 0; i < count; ++i)
    {
        part += std::string(" ") + prefix + std::to_string(i) + "=\"v\"";
    }
    return part;
}

// A start tag of attributes up to the size, for the shapes below: name, then " a0=" value " a1=" value ...
std::string TagOfAttributes(const std::string& name, const std::string& equals, std::size_t size)
{
    std::string text = "<" + name;
    for (std::size_t i = 0; text.size() < size; ++i)
    {
        text += " a" + std::to_string(i) + equals + "\"1\"";
    }
    return text + "/>";
}

// An attribute list of defaults (prefix0, prefix1, ...) over a small document.
std::function<std::string(std::size_t)> AttributeDefaults(const char* prefix)
{
    return [prefix](std::size_t size)
    {
        std::string text = "<!DOCTYPE Invoice [<!ATTLIST Invoice";
        for (std::size_t i = 0; text.size() < size; ++i)
        {
            text += std::string(" ") + prefix + std::to_string(i) + " CDATA \"urn:1\"";
        }
        return text + ">]><Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"/>";
    };
}

// Parts made by part(0), part(1), ... between a root's tags, up to the size.
std::function<std::string(std::size_t)> Parts(std::function<std::string(std::size_t)> part)
{
    return [part](std::size_t size)
    {
        std::string text = "<r>";
        for (std::size_t i = 0; text.size() < size; ++i)
        {
            text += part(i);
        }
        return text + "</r>";
    };
}

// The i-th string of up to three letters and digits, all distinct up to 238,327.
std::string Short(std::size_t i)
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string text;
    do
    {
        text += kAlphabet[i % 62];
        i /= 62;
    } while (i > 0);
    return text;
}

// Shift_JIS 0x81 0x5B ("\u30FC") and GBK 0x81 0x5D: a "[" and a "]" as second bytes of a character.
const char* const kShiftJisBracket = "\x81\x5B";
const char* const kGbkBracket = "\x81\x5D";

const std::vector<Shape>& Shapes()
{
    // One tag: attributes or declarations up to the size (200,000 attributes make 2.3 MB).
    static const std::vector<Shape> shapes{
        {"attributes_on_one_tag", OneTag("a", "v"), 300000, kOneTagSizes},
        {"namespaces_on_one_tag", OneTag("xmlns:p", "u"), 300000, kOneTagSizes},
        {"tags_of_256_attributes",
         [](std::size_t size) { return Repeat("<r>", "<e" + AttributesPart(256, "a") + "/>", "</r>", size); }, SIZE_MAX,
         kSizes},
        {"256_namespaces_in_scope",
         [](std::size_t size)
         { return Repeat("<r" + AttributesPart(256, "xmlns:p") + ">", "<p0:e p0:a=\"1\"/>", "</r>", size); },
         SIZE_MAX, kSizes},
        {"nesting_250_deep",
         [](std::size_t size)
         {
             std::string part;
             for (int i = 0; i < 250; ++i)
             {
                 part += "<e>";
             }
             for (int i = 0; i < 250; ++i)
             {
                 part += "</e>";
             }
             return Repeat("<r>", part, "</r>", size);
         },
         SIZE_MAX, kSizes},
        {"names_of_40000",
         [](std::size_t size)
         {
             const std::string name = "n" + std::string(40000, 'x');
             return Repeat("<r>", "<" + name + " " + name + "=\"v\"/>", "</r>", size);
         },
         SIZE_MAX, kSizes},
        {"texts_of_9MB",
         [](std::size_t size)
         { return Repeat("<r>", "<t>" + std::string(9 * 1000 * 1000, 'x') + "</t>", "</r>", size); },
         SIZE_MAX, kSizes},
        {"attribute_defaults", AttributeDefaults("a"), 300000, kOneTagSizes},
        {"namespace_defaults", AttributeDefaults("xmlns:p"), 300000, kOneTagSizes},
        // The DOCTYPE's name holds a "[" second byte, which a byte-wise reading takes for an internal subset.
        {"shift_jis_bracket_in_doctype",
         [](std::size_t size)
         {
             const std::string name = std::string("r") + kShiftJisBracket;
             return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><!DOCTYPE " + name + ">" +
                    TagOfAttributes(name, "=", size);
         },
         300000, kOneTagSizes},
        // A "]" second byte ends a byte-wise reading's CDATA section early; a comment opened inside it hides the tag.
        {"gbk_bracket_in_cdata",
         [](std::size_t size)
         {
             return std::string("<?xml version=\"1.0\" encoding=\"GBK\"?><r><![CDATA[") + kGbkBracket + "]><!--]]>" +
                    TagOfAttributes("e", "=", size) + "<!-- --></r>";
         },
         300000, kOneTagSizes},
        // UTF-7 hides "<" and "=" in base64, named by a declaration short or longer than a byte-wise reading reads.
        {"utf7_hidden_tag",
         [](std::size_t size)
         { return "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-" + TagOfAttributes("r", "+AD0-", size).substr(1); },
         300000, kOneTagSizes},
        {"utf7_after_a_long_declaration",
         [](std::size_t size)
         {
             return "<?xml version=\"1.0\"" + std::string(1100, ' ') + "encoding=\"UTF-7\"?>+ADw-" +
                    TagOfAttributes("r", "+AD0-", size).substr(1);
         },
         300000, kOneTagSizes},
        // Strings libxml2 keeps in its name dictionary, and IDs in its ID table, both of which stop growing at 16,384
        // buckets: distinct element names (80,000 of them in 0.8 MB, 320,000 in 3.4 MB, 1,000,000 in 10.9 MB),
        // attribute names eight a tag, xml:id values and short texts, xmllint beside up to some 3 MB; and the costliest
        // shape of names that loads, 29,000 distinct names looked up again and again up to the bound on nodes.
        {"distinct_element_names",
         Parts([](std::size_t i) { return "<n" + std::to_string(i) + "/>"; }),
         3400000,
         {800000, 3400000, 10900000}},
        {"distinct_attribute_names",
         Parts(
             [](std::size_t i)
             {
                 std::string tag = "<e";
                 for (std::size_t k = 0; k < 8; ++k)
                 {
                     tag += " a" + std::to_string(i * 8 + k) + "=\"1\"";
                 }
                 return tag + "/>";
             }),
         3700000,
         {900000, 3700000, 7300000}},
        {"xml_id_values",
         Parts([](std::size_t i) { return "<e xml:id=\"i" + std::to_string(i) + "\"/>"; }),
         3500000,
         {1700000, 3500000, 14000000}},
        {"distinct_short_texts",
         Parts([](std::size_t i) { return "<e>" + Short(i) + "</e>"; }),
         SIZE_MAX,
         {600000, 1200000, 2300000}},
        {"names_at_the_bound",
         Parts([](std::size_t i) { return "<n" + std::to_string(i < 29000 ? i : (i * 7919) % 29000) + "/>"; }),
         SIZE_MAX,
         {1000000, 2500000, 5000000}},
    };
    return shapes;
}

// Ours and xmllint --noout load the same file, one after the other, in each iteration. Counters: both medians, ours per
// MB, and whether ours refused the document.
void ShapeAgainstTool(benchmark::State& state, const Shape& shape, std::size_t size)
{
    const std::string path = BenchTools::ScratchFolder() + "/" + shape.pszName + "-" + std::to_string(size) + ".xml";
    const std::string text = shape.make(size);
    BenchTools::WriteFile(path, text);
    std::vector<double> ours, tool;
    int refused = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        refused = XmlOperations::Load({path});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ours.push_back(seconds);
        if (size <= shape.nToolUpTo)
        {
            tool.push_back(BenchTools::RunTool({"xmllint", "--noout", path}).dSeconds);
        }
    }
    const double megabytes = static_cast<double>(text.size()) / 1e6;
    state.counters["MB"] = megabytes;
    state.counters["ours_ms"] = BenchTools::Median(ours) * 1e3;
    state.counters["ours_ms_per_MB"] = BenchTools::Median(ours) * 1e3 / megabytes;
    const bool withTool = !tool.empty();
    state.counters["tool_ms"] = withTool ? BenchTools::Median(tool) * 1e3 : -1;
    state.counters["tool_ms_per_MB"] = withTool ? BenchTools::Median(tool) * 1e3 / megabytes : -1;
    state.counters["refused"] = refused;
    std::filesystem::remove(path);
}

const int kShapeBenchmarks = []
{
    for (const Shape& shape : Shapes())
    {
        for (const std::size_t size : shape.sizes)
        {
            benchmark::RegisterBenchmark(
                (std::string("Xml/shape/") + shape.pszName + "/" + std::to_string(size / 1000) + "_kB").c_str(),
                [&shape, size](benchmark::State& state) { ShapeAgainstTool(state, shape, size); })
                ->UseManualTime()
                ->Iterations(std::min(BenchTools::PairCount(), 5))
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

// The shapes that take the most memory for their size: an element, attribute, text, comment, processing instruction,
// CDATA section or namespace declaration of a few bytes costs libxml2 a node of 120 bytes or more. Each at 2 MB
// (which the bound on nodes lets load), 10 MB and 40 MB (which xmllint loads into some 1.3 GB).
struct MemoryShape
{
    const char* pszName;
    std::string strPart;
};

const std::vector<MemoryShape>& MemoryShapes()
{
    static const std::vector<MemoryShape> shapes = []
    {
        std::string attributes = "<e";
        for (std::size_t i = 0; i < 255; ++i)
        {
            attributes += " a" + Short(i) + "=\"\"";
        }
        return std::vector<MemoryShape>{
            {"empty_elements", "<a/>"},
            {"attributes", attributes + "/>"},
            {"texts", "<a/>x"},
            {"comments", "<!---->"},
            {"processing_instructions", "<?a?>"},
            {"cdata_sections", "<![CDATA[x]]>"},
            {"namespace_declarations", "<a xmlns:p=\"u\"/>"},
        };
    }();
    return shapes;
}

// Our probe and xmllint --noout each load the file once as a fresh process; counters: both peaks, ours as time, and
// whether ours refused the document.
void MemoryAgainstTool(benchmark::State& state, const MemoryShape& shape, std::size_t size)
{
    const std::string path =
        BenchTools::ScratchFolder() + "/memory-" + shape.pszName + "-" + std::to_string(size) + ".xml";
    const std::string text = Repeat("<r>", shape.strPart, "</r>", size);
    BenchTools::WriteFile(path, text);
    int refused = 0;
    double ourPeak = 0;
    double toolPeak = 0;
    for (auto _ : state)
    {
        const BenchTools::ToolRun run = BenchTools::RunTool({ProbePath(), "load", path});
        state.SetIterationTime(run.dSeconds);
        refused = run.iExitCode;
        ourPeak = static_cast<double>(BenchTools::PeakMemoryKiB({ProbePath(), "load-either", path}));
        toolPeak = static_cast<double>(BenchTools::PeakMemoryKiB({"xmllint", "--noout", path}));
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["ours_MiB"] = ourPeak / 1024;
    state.counters["tool_MiB"] = toolPeak / 1024;
    state.counters["refused"] = refused;
    std::filesystem::remove(path);
}

const int kMemoryBenchmarks = []
{
    for (const MemoryShape& shape : MemoryShapes())
    {
        for (const std::size_t size : {std::size_t{2000000}, std::size_t{10000000}, std::size_t{40000000}})
        {
            benchmark::RegisterBenchmark(
                (std::string("Xml/memory/") + shape.pszName + "/" + std::to_string(size / 1000) + "_kB").c_str(),
                [&shape, size](benchmark::State& state) { MemoryAgainstTool(state, shape, size); })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

// The source page's text (CsXmlDocText) of a document whose root holds nothing but comments, read and written, beside
// xmllint --format doing the same, at three sizes: a copy through a stylesheet that applied templates to them once
// took the square of their number, libxml2 finding the document order of a comment by walking back over its siblings.
void SourceTextAgainstTool(benchmark::State& state, std::size_t comments)
{
    const std::string path = BenchTools::ScratchFolder() + "/comments-" + std::to_string(comments) + ".xml";
    const std::string output = BenchTools::ScratchFolder() + "/comments-formatted.xml";
    BenchTools::WriteFile(path, Repeat("<r>", "<!-- c -->", "</r>", comments * 10 + 7));
    std::vector<double> ours, tool;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        CsXmlDocPtr doc(new CsXmlDoc(CString(path)));
        std::size_t written = 0;
        const bool ok = doc->Load() == 1 &&
                        CsXmlDocText(*doc).Write([&](std::string_view text) { written = text.size(); }) && written > 0;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        const BenchTools::ToolRun run = BenchTools::RunTool({"xmllint", "--format", "--output", output, path});
        if (!ok || run.iExitCode != 0)
        {
            state.SkipWithError("the text or xmllint failed");
            return;
        }
        ours.push_back(seconds);
        tool.push_back(run.dSeconds);
    }
    state.counters["ours_ms"] = BenchTools::Median(ours) * 1e3;
    state.counters["tool_ms"] = BenchTools::Median(tool) * 1e3;
    state.counters["ours_us_per_comment"] = BenchTools::Median(ours) * 1e6 / static_cast<double>(comments);
    std::filesystem::remove(path);
}

const int kSourceTextBenchmarks = []
{
    for (const std::size_t comments : {std::size_t{10000}, std::size_t{20000}, std::size_t{40000}})
    {
        benchmark::RegisterBenchmark(("Xml/source_text/comments/" + std::to_string(comments)).c_str(),
                                     [comments](benchmark::State& state) { SourceTextAgainstTool(state, comments); })
            ->UseManualTime()
            ->Iterations(std::min(BenchTools::PairCount(), 5))
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

// The start-tag scan alone over the invoice's bytes, in the pieces of 64 KiB the layer reads and scans before the parser
// sees them, then the load of the same file, in each iteration. Counters: both medians and the median of the scan's
// share of the load.
void ScanBesideLoad(benchmark::State& state)
{
    constexpr std::size_t PieceSize = 65536;
    const std::string path = GetInputs().strInvoice;
    std::string text;
    {
        std::ifstream file(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::vector<double> scans, loads, shares;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        detail::CsStartTagScan scan(detail::CsStartTagScan::Bounds{CsLibXml2Layer::MAX_TAG_ATTRIBUTES,
                                                                   CsLibXml2Layer::MAX_NAMESPACES_IN_SCOPE,
                                                                   CsLibXml2Layer::MAX_DOCUMENT_NODES});
        bool accepted = true;
        for (std::size_t at = 0; at < text.size() && accepted; at += PieceSize)
        {
            accepted = scan.Feed(text.data() + at, std::min(PieceSize, text.size() - at));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        const auto loadStart = std::chrono::steady_clock::now();
        const int loaded = XmlOperations::Load({path});
        const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
        if (!accepted || loaded != 0)
        {
            state.SkipWithError("the scan refused the invoice, or it did not load");
            return;
        }
        scans.push_back(seconds);
        loads.push_back(load);
        shares.push_back(seconds / load);
    }
    state.counters["scan_ms"] = BenchTools::Median(scans) * 1e3;
    state.counters["load_ms"] = BenchTools::Median(loads) * 1e3;
    state.counters["scan_share"] = BenchTools::Median(shares);
}

const int kScanBenchmark = []
{
    benchmark::RegisterBenchmark("Xml/scan/10000_lines", ScanBesideLoad)
        ->UseManualTime()
        ->Iterations(BenchTools::PairCount())
        ->Unit(benchmark::kMillisecond);
    return 0;
}();

const int kBenchmarks = []
{
    for (const Operation& operation : Operations())
    {
        benchmark::RegisterBenchmark((std::string("Xml/") + operation.pszName + "/10000_lines").c_str(),
                                     [&operation](benchmark::State& state) { PairedAgainstTool(state, operation); })
            ->UseManualTime()
            ->Iterations(BenchTools::PairCount())
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();
} // namespace
