// The copy-text reader over texts of 300 KB: plain text (words and line
// breaks, with and without character references) against texts full of
// formatting tags, nested and overlapping, most of them never closed. Every
// tag must cost about what the characters of plain text do: the goal is at
// most twice the time of plain text for the same number of bytes.
#include "platform/display/HtmlText.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

constexpr std::size_t TEXT_BYTES = 300 * 1024;

const char* const WORDS[] = {"Waschtisch", "Aquora", "Mineralguss", "in", "sechs", "Breiten", "von", "45",
                             "bis", "120", "cm,", "mit", "Armatur", "und", "Ablage."};

std::string repeatUpTo(std::size_t bytes, const std::function<void(std::string&, std::size_t)>& piece)
{
    std::string out;
    out.reserve(bytes + 256);
    for (std::size_t i = 0; out.size() < bytes; ++i) piece(out, i);
    return out;
}

std::string plainWords(bool references)
{
    return repeatUpTo(TEXT_BYTES, [references](std::string& out, std::size_t i) {
        out += WORDS[i % std::size(WORDS)];
        if (references && i % 7 == 3) out += " &amp; &auml;&#228;";
        out += i % 11 == 10 ? "\n" : " ";
    });
}

// Formatting tags nested and overlapping, closed now and then, most left open.
std::string nestedAndUnclosed()
{
    return repeatUpTo(TEXT_BYTES, [](std::string& out, std::size_t i) {
        switch (i % 6) {
        case 0: out += "<b>"; break;
        case 1: out += "<i><u>"; break;
        case 2: out += "<font color=\"#336699\" size=\"+1\" face=\"Arial,_sans\">"; break;
        case 3: out += "</b><font size=\"-1\">"; break;
        case 4: out += "</font></i>"; break;
        case 5: out += "<b><font color=\"#c00\">"; break;
        }
        out += WORDS[i % std::size(WORDS)];
        out += ' ';
    });
}

std::string repeated(const std::string& piece)
{
    return repeatUpTo(TEXT_BYTES, [&piece](std::string& out, std::size_t) { out += piece; });
}

void parse(benchmark::State& state, const std::string& text)
{
    const platform::display::TextFormat format;
    for (auto _ : state) {
        auto parsed = platform::display::parseHtmlText(text, format);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_PlainText(benchmark::State& state)
{
    static const std::string text = plainWords(false);
    parse(state, text);
}

void BM_PlainTextWithReferences(benchmark::State& state)
{
    static const std::string text = plainWords(true);
    parse(state, text);
}

void BM_NestedAndUnclosedTags(benchmark::State& state)
{
    static const std::string text = nestedAndUnclosed();
    parse(state, text);
}

void BM_UnclosedBold(benchmark::State& state)
{
    static const std::string text = repeated("<b>");
    parse(state, text);
}

void BM_UnclosedFont(benchmark::State& state)
{
    static const std::string text = repeated("<font color=\"#336699\" size=\"+1\" face=\"Arial,_sans\">");
    parse(state, text);
}

} // namespace

BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextWithReferences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedAndUnclosedTags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedBold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedFont)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
