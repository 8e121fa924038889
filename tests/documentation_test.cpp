// The README and the manual page state what the program does when a run
// fails: its messages word for word, and its exit statuses. The messages are
// the program's own list (texts/program_texts.h), the statuses those the
// built program gives, so that neither document can drift from the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_data.h"
#include "test_files.h"
#include "texts/program_texts.h"

namespace rycheck {
namespace {

std::string readDocument(const char* path) { return readWholeFile(nativePath(path)); }

// Every run of whitespace as one space, so that a message wrapped over two
// lines of the README reads as one.
std::string withSingleSpaces(const std::string& text) {
    std::string single;
    for (const char c : text) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space || (!single.empty() && single.back() != ' ')) {
            single += space ? ' ' : c;
        }
    }
    return single;
}

// The messages that end a failed run, as the documents quote them: without
// the tab that follows each.
std::vector<std::string> failureMessages() {
    std::vector<std::string> messages;
    messages.reserve(texts::kFailureMessages.size());
    for (const std::string_view message : texts::kFailureMessages) {
        messages.emplace_back(message.substr(0, message.rfind('\t')));
    }
    return messages;
}

// The statuses listed in a document's section on them: "- N:" items in the
// README, ".B N" tags in the manual page.
std::set<int> statusesIn(const std::string& text, const std::string& section,
                         const std::string& nextSection, const std::regex& item) {
    const std::size_t from = text.find(section);
    const std::string part = text.substr(from, text.find(nextSection, from) - from);
    std::set<int> statuses;
    for (std::sregex_iterator at(part.begin(), part.end(), item), end; at != end; ++at) {
        statuses.insert(std::stoi((*at)[1]));
    }
    return statuses;
}

// A literal text as the manual page sets it: its spaces unbreakable and
// never stretched, its hyphens plain.
std::string roffLiteral(const std::string& text) {
    std::string literal;
    for (const char c : text) {
        literal += c == ' ' ? "\\ " : c == '-' ? "\\-" : std::string(1, c);
    }
    return literal;
}

// The messages, and the key wait's prompt ("The key wait", KEY WAIT).
TEST(Documentation, StatesEveryMessageOfTheProgramWordForWord) {
    const std::string readme = withSingleSpaces(readDocument(RYCHECK_README));
    const std::string manual = readDocument(RYCHECK_MANUAL);
    std::vector<std::string> texts = failureMessages();
    texts.emplace_back(texts::kKeyPrompt);
    for (const std::string& text : texts) {
        EXPECT_NE(readme.find("`" + text + "`"), std::string::npos) << "README: " << text;
        EXPECT_NE(manual.find(roffLiteral(text)), std::string::npos) << "manual: " << text;
    }
}

// A section of the README, from its heading to the next.
std::string readmeSection(const std::string& readme, const std::string& title) {
    const std::size_t from = readme.find("\n## " + title + "\n");
    if (from == std::string::npos) {
        return "";
    }
    return readme.substr(from, readme.find("\n## ", from + 1) - from);
}

// A section's code blocks, each line without its indent.
std::vector<std::string> codeBlocks(const std::string& section) {
    std::vector<std::string> blocks;
    bool inBlock = false;
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);) {
        const bool code = line.starts_with("    ");
        if (code && !inBlock) {
            blocks.emplace_back();
        }
        if (code) {
            blocks.back() += line.substr(4) + "\n";
        }
        inBlock = code;
    }
    return blocks;
}

// The one code block of a section that holds `text`; empty where none does.
std::string blockHolding(const std::string& section, const std::string& text) {
    for (const std::string& block : codeBlocks(section)) {
        if (block.find(text) != std::string::npos) {
            return block;
        }
    }
    return "";
}

// The outputs the README shows are the program's: the quick start's the
// end of the examples' report, the worked example's its whole report for
// the bases and reads the text names.
TEST(Documentation, ReadmeShowsTheProgramsOwnOutput) {
    const std::string readme = readDocument(RYCHECK_README);
    const std::string total(texts::kWordCount);
    const std::string quickStart = blockHolding(readmeSection(readme, "Quick start"), total);
    ASSERT_FALSE(quickStart.empty()) << "README: the quick start shows no output";
    const std::string examples =
        readWholeFile(nativePath(RYCHECK_TEST_DATA "/examples_output.txt"));
    EXPECT_TRUE(examples.ends_with(quickStart))
        << "README: the quick start's output is not the end of tests/data/examples_output.txt:\n"
        << quickStart;
    const std::size_t count = quickStart.find(total) + total.size();
    const std::string words = quickStart.substr(count, quickStart.find('\n', count) - count);
    EXPECT_NE(withSingleSpaces(readme).find("prints the " + words + " words of"), std::string::npos)
        << "README: the quick start does not say the examples' genome has " << words << " words";

    const std::string prints = readmeSection(readme, "What it prints");
    EXPECT_EQ(blockHolding(prints, total), kWorkedOutput) << "README: the worked example's output";
    const std::string text = withSingleSpaces(prints);
    EXPECT_NE(text.find("`genome_file.txt` holding `" + kWorkedBases + "`"), std::string::npos)
        << "README: the worked example's bases";
    for (const std::string& read : kWorkedReadLines) {
        EXPECT_NE(text.find("`" + read + "`"), std::string::npos)
            << "README: the worked example's read " << read;
    }
}

TEST(Documentation, ListsTheExitStatusesTheProgramGives) {
    const ScratchDir complete(kWorkedGenome, kWorkedReads);
    const ScratchDir empty;
    const std::set<int> given = {runRycheck(complete).status, runRycheck(empty).status};
    EXPECT_EQ(given, (std::set<int>{0, 1}));

    const std::string readme = readDocument(RYCHECK_README);
    const std::string manual = readDocument(RYCHECK_MANUAL);
    EXPECT_EQ(statusesIn(readme, "## Exit status", "\n## ", std::regex("\n- ([0-9]+):")), given);
    EXPECT_EQ(statusesIn(manual, ".SH EXIT STATUS", "\n.SH ", std::regex("\n\\.B ([0-9]+)\n")),
              given);
}

#ifndef _WIN32

// Counts characters, not bytes: the page is rendered in UTF-8.
std::size_t columns(const std::string& line) {
    std::size_t count = 0;
    for (const char c : line) {
        count += (static_cast<unsigned char>(c) & 0xc0U) == 0x80U ? 0 : 1;
    }
    return count;
}

// The page as man renders it for a terminal of 80 columns, its lines
// without their indent; empty, with `why` set, where there is no man.
std::vector<std::string> renderedPage(std::string& why) {
    const ScratchDir dir;
    const std::string command = "MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l '" +
                                std::string(RYCHECK_MANUAL) + "' >'" + dir.file("page") + "' 2>'" +
                                dir.file("warnings") + "'";
    std::vector<std::string> lines;
    if (std::system(command.c_str()) != 0) {
        why = "no man to render the page: " + readWholeFile(dir.file("warnings"));
        return lines;
    }
    why = readWholeFile(dir.file("warnings"));
    std::istringstream page(readWholeFile(dir.file("page")));
    for (std::string line; std::getline(page, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Rendered for a terminal of 80 columns, as man does it, the page fits and
// every literal text stands whole on one line: not hyphenated, its spaces
// not stretched, so that a user who copies it gets the program's bytes; no
// word or path is broken at a line's end either (groff turns hyphenation
// back on after each example). The lines of its example are the program's
// own output for the example's files.
TEST(Documentation, ManualPageAt80ColumnsKeepsEveryLiteralWhole) {
    std::string warnings;
    std::vector<std::string> lines = renderedPage(warnings);
    if (lines.empty()) {
        GTEST_SKIP() << warnings;
    }
    EXPECT_EQ(warnings, "");
    const std::string hyphen = "\u2010";  // how man shows a hyphen in UTF-8
    for (std::string& line : lines) {
        EXPECT_LE(columns(line), 80U) << line;
        EXPECT_FALSE(line.ends_with(hyphen)) << "a word broken at the line's end: " << line;
        line = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    }
    const auto onALine = [&lines](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    std::vector<std::string> literals(texts::kOutputTexts.begin(), texts::kOutputTexts.end());
    for (const std::string& message : failureMessages()) {
        literals.push_back(message);
    }
    for (const std::string& literal : literals) {
        EXPECT_TRUE(onALine(literal)) << "not whole on one line: \"" << literal << '"';
    }
    const ScratchDir dir(kWorkedGenome,
                         linesOf({kWorkedReadLines.begin(), kWorkedReadLines.begin() + 4}));
    const RunResult run = runRycheck(dir);
    std::istringstream output(run.output);
    for (std::string line; std::getline(output, line);) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
            << "docs/rycheck.1: EXAMPLES lacks the line " << line;
    }
}

#endif

// The version is set once, in CMakeLists.txt; the page's header names that
// release, and the changelog has its section, from which the .deb's
// changelog is made. The build names itself after it, and says so while the
// changelog lists changes made since.
TEST(Documentation, ManualPageAndChangelogAreOfThisVersion) {
    const std::string manual = readDocument(RYCHECK_MANUAL);
    const std::string header = manual.substr(0, manual.find('\n'));
    EXPECT_NE(header.find(" \"rycheck " RYCHECK_RELEASE "\" "), std::string::npos) << header;
    const std::string changelog = readDocument(RYCHECK_CHANGELOG);
    EXPECT_TRUE(std::regex_search(
        changelog, std::regex("\n## " RYCHECK_RELEASE " \\([0-9]{4}-[0-9]{2}-[0-9]{2}\\)\n")))
        << "CHANGELOG.md has no section \"## " RYCHECK_RELEASE " (YYYY-MM-DD)\"";
    const std::size_t unreleased = changelog.find("\n## Unreleased\n");
    ASSERT_NE(unreleased, std::string::npos) << "CHANGELOG.md has no section \"## Unreleased\"";
    const std::size_t start = unreleased + 15;
    const std::string section = changelog.substr(start, changelog.find("\n## ", start) - start);
    const bool listsChanges = section.find_first_not_of(" \n") != std::string::npos;
    EXPECT_EQ(std::string(RYCHECK_VERSION),
              std::string(RYCHECK_RELEASE) + (listsChanges ? "+unreleased" : ""));
}

}  // namespace
}  // namespace rycheck
