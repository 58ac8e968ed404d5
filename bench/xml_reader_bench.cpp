// XML reader throughput on a GUI-like declaration file, against libexpat on the
// same text. "ratio" = expat time / our time over the same iterations, so a
// ratio of 1 or more means our reader is at least as fast.
#include "core/xml/XmlReader.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// About 5 MB of windows with nested widgets, each with many attributes,
// occasional entities, element texts and comments.
const std::string& GuiText()
{
    // The lambda runs once, on the first call, and each later call returns the same string, so the
    // benchmarks all parse identical bytes.
    static const std::string text = [] {
        std::string s;
        s.reserve(5u << 20);
        s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gui>\n";
        std::uint32_t seed = 12345;
        // A fixed seed makes the sequence repeat from run to run. The result is bits 16 to 30 of
        // the new seed, so it lies in 0 to 32767: the first call turns 12345 into 2644521496,
        // whose upper half is 40352, and the mask leaves 7584.
        auto next = [&seed] {
            seed = seed * 214013u + 2531011u;
            return (seed >> 16) & 0x7fff;
        };
        char line[512];
        // The size is tested only between windows, so the last one is finished and the text ends a
        // little past 5 MiB, still well formed. One window holds 37 elements (itself, 6 boxes, 24
        // buttons, 6 labels) and 314 attributes.
        for (int w = 0; s.size() < (5u << 20); ++w) {
            std::snprintf(line, sizeof line,
                          "  <window name=\"window_%d\" x=\"%u\" y=\"%u\" width=\"%u\" height=\"%u\" "
                          "background=\"gui/windows/back_%d.png\" modal=\"true\" layer=\"%u\">\n",
                          w, next() % 1024, next() % 768, 200 + next() % 600, 100 + next() % 500, w % 17, next() % 8);
            s += line;
            s += "    <!-- widgets of the window -->\n";
            for (int b = 0; b < 6; ++b) {
                std::snprintf(line, sizeof line,
                              "    <box name=\"box_%d\" layout=\"vertical\" spacing=\"%u\" align=\"center\">\n", b,
                              next() % 16);
                s += line;
                for (int k = 0; k < 4; ++k) {
                    // The product is at most 32767 * 511 = 16743937, below 0xffffff, so the colour
                    // always has six digits after "ff". One button in four has an entity in its
                    // text.
                    std::snprintf(line, sizeof line,
                                  "      <button name=\"btn_%d_%d\" x=\"%u\" y=\"%u\" width=\"%u\" height=\"%u\" "
                                  "image=\"gui/buttons/button_%u.png\" font=\"main_%u\" color=\"#ff%06x\" "
                                  "sound=\"click\" tooltip=\"tip_%d_%d\" text=\"%s\"/>\n",
                                  b, k, next() % 500, next() % 400, 64 + next() % 128, 24 + next() % 40, next() % 40,
                                  next() % 4, next() * 511u & 0xffffffu, w, k,
                                  (k == 3) ? "Save &amp; quit" : "Continue");
                    s += line;
                }
                std::snprintf(line, sizeof line,
                              "      <label name=\"caption_%d\" font=\"title\" color=\"-1\">Caption %d of "
                              "window %d</label>\n    </box>\n",
                              b, b, w);
                s += line;
            }
            s += "  </window>\n";
        }
        s += "</gui>\n";
        return s;
    }();
    return text;
}

// Totals of one parse. elements goes up at both the start and the end of an element, so expat
// reports 74 for each window; zero marks a failed parse.
struct Counts {
    std::size_t elements = 0;
    std::size_t attributes = 0;
    std::size_t bytes = 0;
};

// Our reader: the callbacks touch every name, value and text view.
void OnStart(void* u, vx::core::XmlElement* s, int d)
{
    auto& c = *static_cast<Counts*>(u);
    ++c.elements;
    // The element that has just opened is the entry at index d.
    c.bytes += s[d].nameLength;
}
void OnAttribute(void* u, vx::core::XmlElement*, int, std::string_view name, std::string_view value, bool)
{
    auto& c = *static_cast<Counts*>(u);
    ++c.attributes;
    c.bytes += name.size() + value.size();
}
void OnEnd(void* u, vx::core::XmlElement*, int) { ++static_cast<Counts*>(u)->elements; }
void OnText(void* u, vx::core::XmlElement* s, int d, bool) { static_cast<Counts*>(u)->bytes += s[d].textLength; }

Counts ParseOurs(const std::string& text)
{
    Counts c;
    // Zeroing elements on failure keeps a partial parse from being taken for a result.
    if (!vx::core::ParseXml(text.data(), text.size(), &c, OnStart, OnAttribute, nullptr, OnEnd, OnText)) c.elements = 0;
    return c;
}

// expat with the equivalent handlers.
void XMLCALL ExpatStart(void* u, const XML_Char* name, const XML_Char** atts)
{
    auto& c = *static_cast<Counts*>(u);
    ++c.elements;
    c.bytes += std::char_traits<char>::length(name);
    // expat passes names and values alternately and ends the array with a null pointer, so a
    // label's three attributes take three turns of two.
    for (; *atts; atts += 2) {
        ++c.attributes;
        c.bytes += std::char_traits<char>::length(atts[0]) + std::char_traits<char>::length(atts[1]);
    }
}
void XMLCALL ExpatEnd(void* u, const XML_Char*) { ++static_cast<Counts*>(u)->elements; }
// expat may deliver one run of text in several calls and does not terminate it, so the lengths are
// added up.
void XMLCALL ExpatText(void* u, const XML_Char*, int len)
{
    static_cast<Counts*>(u)->bytes += static_cast<std::size_t>(len);
}

Counts ParseExpat(const std::string& text)
{
    Counts c;
    // The parser is created and freed inside each parse, so its setup is part of the measured
    // time.
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &c);
    XML_SetElementHandler(p, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(p, ExpatText);
    // The final 1 says that this buffer is the whole document, which makes expat report unclosed
    // elements as an error.
    if (XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK) c.elements = 0;
    XML_ParserFree(p);
    return c;
}

void BM_XmlReader_ParseXml(benchmark::State& state)
{
    // Fetched before the loop so that building the text is never timed.
    const std::string& text = GuiText();
    for (auto _ : state) benchmark::DoNotOptimize(ParseOurs(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_XmlReader_ParseXml)->Unit(benchmark::kMillisecond);

void BM_XmlReader_Expat(benchmark::State& state)
{
    const std::string& text = GuiText();
    for (auto _ : state) benchmark::DoNotOptimize(ParseExpat(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_XmlReader_Expat)->Unit(benchmark::kMillisecond);

// Both parsers alternately on the same text in every iteration, so the ratio
// is measured under the same conditions.
void BM_XmlReader_RatioToExpat(benchmark::State& state)
{
    const std::string& text = GuiText();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, expat{};
    bool sameElements = true;
    for (auto _ : state) {
        // The middle reading both ends expat's interval and starts ours, and the results are
        // consumed only after the last reading.
        const auto t0 = Clock::now();
        const Counts a = ParseExpat(text);
        const auto t1 = Clock::now();
        const Counts b = ParseOurs(text);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        expat += t1 - t0;
        ours += t2 - t1;
        // The test for zero is needed because two failed parses would otherwise agree. The byte
        // totals are not compared.
        sameElements = sameElements && a.elements == b.elements && a.attributes == b.attributes && a.elements != 0;
    }
    // Summed times are divided, not the ratios of single iterations: 30 ms for expat against 20 ms
    // for ours gives 1.5.
    state.counters["ratio"] =
        std::chrono::duration<double>(expat).count() / std::chrono::duration<double>(ours).count();
    state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
    if (!sameElements) state.SkipWithError("the parsers disagree on the element or attribute count");
}
BENCHMARK(BM_XmlReader_RatioToExpat)->Unit(benchmark::kMillisecond);

} // namespace
