#include "packaging/manual.h"

#include <stdexcept>
#include <vector>

namespace packaging {

namespace {

using Lines = std::vector<std::string_view>;

// Pieces appended in turn (a literal added to a std::string temporary trips
// GCC 12's false -Wrestrict).
template <class... Parts>
std::string cat(const Parts&... parts) {
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

// The usage text's paragraphs: runs of lines between blank lines.
std::vector<Lines> paragraphsOf(std::string_view text) {
    std::vector<Lines> paragraphs(1);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.find_first_not_of(' ') == std::string_view::npos) {
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(line);
        }
    }
    if (paragraphs.back().empty()) paragraphs.pop_back();
    return paragraphs;
}

size_t indentOf(std::string_view line) { return line.find_first_not_of(' '); }

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string capitalised(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = char(out[0] - 'a' + 'A');
    return out;
}

struct Entry {
    std::string_view term;
    std::string text;
};

// "  TERM  text" lines, with deeper-indented lines going on with the text.
std::vector<Entry> entriesOf(const Lines& lines, size_t from) {
    std::vector<Entry> entries;
    size_t entryIndent = 0;
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const size_t indent = indentOf(line);
        if (indent == 0) throw std::runtime_error(cat("unindented line among entries: ", line));
        if (!entries.empty() && indent > entryIndent) {
            if (!entries.back().text.empty()) entries.back().text += ' ';
            entries.back().text += line.substr(indent);
            continue;
        }
        entryIndent = indent;
        const size_t gap = line.find("  ", indent);
        Entry entry{line.substr(indent, gap == std::string_view::npos ? std::string_view::npos : gap - indent), ""};
        if (const size_t text = line.find_first_not_of(' ', gap);
            gap != std::string_view::npos && text != std::string_view::npos)
            entry.text = line.substr(text);
        entries.push_back(entry);
    }
    return entries;
}

bool isOption(std::string_view term) { return !term.empty() && term[0] == '-'; }

// "--dump-vram N:FILE", "--help, -h": names in bold, their arguments in italics.
std::string optionTerm(std::string_view term) {
    std::string out;
    while (!term.empty()) {
        const size_t space = term.find(' ');
        std::string_view word = term.substr(0, space);
        term = space == std::string_view::npos ? std::string_view() : term.substr(space + 1);
        const bool comma = word.size() > 1 && word.back() == ',';
        if (comma) word.remove_suffix(1);
        if (!out.empty()) out += ' ';
        out += cat(isOption(word) ? "\\fB" : "\\fI", roffText(word), "\\fR");
        if (comma) out += ',';
    }
    return out;
}

std::string entriesRoff(const std::vector<Entry>& entries, bool options) {
    std::string out;
    for (const Entry& e : entries) {
        out += ".TP\n";
        out += options ? optionTerm(e.term) : cat("\\fB", roffText(e.term), "\\fR");
        out += '\n';
        if (!e.text.empty()) out += cat(roffText(e.text), "\n");
    }
    return out;
}

void replaceMarker(std::string& page, std::string_view marker, const std::string& with) {
    const size_t at = page.find(marker);
    if (at == std::string::npos) throw std::runtime_error(cat("the page has no ", marker));
    page.replace(at, marker.size(), with);
}

}  // namespace

std::string roffText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";  // a minus sign, so that options copied from the page work
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string manualPage(std::string_view usage, std::string_view page, std::string_view version) {
    constexpr std::string_view kUsage = "Usage: ";
    const std::vector<Lines> paragraphs = paragraphsOf(usage);
    if (paragraphs.empty() || paragraphs[0][0].substr(0, kUsage.size()) != kUsage)
        throw std::runtime_error("the usage text does not start with \"Usage: \"");

    const std::string_view synopsis = paragraphs[0][0].substr(kUsage.size());
    const size_t space = synopsis.find(' ');
    std::string synopsisRoff = cat(".B ", roffText(synopsis.substr(0, space)), "\n");
    if (space != std::string_view::npos) synopsisRoff += cat(roffText(synopsis.substr(space + 1)), "\n");
    std::string summary;
    for (size_t i = 1; i < paragraphs[0].size(); ++i) summary += cat(roffText(paragraphs[0][i]), "\n");

    std::string sections;
    bool inOptions = false;
    for (size_t p = 1; p < paragraphs.size(); ++p) {
        const Lines& lines = paragraphs[p];
        const std::string_view first = lines[0];
        if (indentOf(first) > 0) {  // entries under the section before
            const std::vector<Entry> entries = entriesOf(lines, 0);
            sections += entriesRoff(entries, inOptions);
        } else if (first.back() == ':') {  // a group
            const std::string_view heading = first.substr(0, first.size() - 1);
            const std::vector<Entry> entries = entriesOf(lines, 1);
            bool options = !entries.empty();
            for (const Entry& e : entries) options = options && isOption(e.term);
            if (options) {
                if (!inOptions) sections += ".SH OPTIONS\n";
                sections += cat(".SS ", roffText(heading), "\n");
            } else {
                sections += cat(".SH ", roffText(upperCase(heading)), "\n");
            }
            inOptions = options;
            sections += entriesRoff(entries, options);
        } else {  // prose
            const size_t colon = first.find(": ");
            std::string_view text = first;
            if (colon != std::string_view::npos) {
                sections += cat(".SH ", roffText(upperCase(first.substr(0, colon))), "\n");
                text = first.substr(colon + 2);
                inOptions = false;
            } else {
                sections += ".PP\n";
            }
            sections += cat(roffText(capitalised(text)), "\n");
            for (size_t i = 1; i < lines.size(); ++i) sections += cat(roffText(lines[i]), "\n");
        }
    }

    std::string out(page);
    replaceMarker(out, "@VERSION@", std::string(version));
    replaceMarker(out, "@SYNOPSIS@\n", synopsisRoff);
    replaceMarker(out, "@SUMMARY@\n", summary);
    replaceMarker(out, "@SECTIONS@\n", sections);
    return out;
}

}  // namespace packaging
