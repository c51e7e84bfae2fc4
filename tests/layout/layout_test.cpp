// The README's layout table is the rule of which folder may include which:
// every include of another folder, and every Qt Widgets header, is checked
// against the row of the folder that holds the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What one folder may include. mayUse holds only names that have a row themselves, and everything
// overrides the other two.
struct Row {
    std::set<std::string> mayUse;
    bool everything = false;
    bool widgets = false;
};

// A file that cannot be opened comes back as an empty string, not as an error.
std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Splits a table line at each " |", skipping the leading bar. "| a | b |" gives " a" and " b": the
// leading space stays, and text after the last bar is dropped.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t at = 1;
    while (at < line.size()) {
        const std::size_t bar = line.find(" |", at);
        if (bar == std::string::npos) break;
        cells.push_back(line.substr(at, bar - at));
        at = bar + 2;
    }
    return cells;
}

// Folder name → its row, from the table under "## Layout".
std::map<std::string, Row> LayoutTable(const std::string& readme) {
    std::map<std::string, Row> table;
    // Without the heading, find returns npos and substr throws, so a README that lost its table
    // fails the test.
    std::istringstream in(readme.substr(readme.find("## Layout")));
    std::string line;
    // The heading itself must be taken off first, or the loop below would stop at it at once.
    std::getline(in, line);
    std::vector<std::pair<std::vector<std::string>, std::string>> rows;
    while (std::getline(in, line) && !line.starts_with("## ")) {
        if (!line.starts_with("| `")) continue;
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() < 3) continue;
        std::vector<std::string> folders;
        static const std::regex folder("`([a-z_]+)/`");
        // One cell may name several folders that share a rule; only names in backquotes with a
        // closing slash count.
        for (std::sregex_iterator m(cells[0].begin(), cells[0].end(), folder), end; m != end; ++m)
            folders.push_back((*m)[1]);
        rows.emplace_back(folders, cells.back());
    }
    // Every folder gets an empty row before any rule is read. Otherwise a rule naming a folder
    // further down the table would not recognise it, and that permission would be lost.
    for (const auto& [folders, rule] : rows)
        for (const std::string& f : folders) table[f];
    for (const auto& [folders, rule] : rows) {
        Row r;
        r.everything = rule.find("everything") != std::string::npos;
        r.widgets = rule.find("Qt Widgets") != std::string::npos;
        static const std::regex word("[a-z_]+");
        // The rule is prose, and each lower-case word that is a folder's name counts as
        // permission: "platform, image and Qt Widgets" yields platform and image. An ordinary word
        // that matches a folder's name would grant it too.
        for (std::sregex_iterator m(rule.begin(), rule.end(), word), end; m != end; ++m)
            if (table.count(m->str())) r.mayUse.insert(m->str());
        for (const std::string& f : folders) table[f] = r;
    }
    return table;
}

bool IsWidgetsHeader(const std::string& name) {
    if (name == "QtWidgets") return true;
    // Qt PrintSupport's dialogs and preview are widgets too.
    if (name.ends_with("Dialog") || name.ends_with("PreviewWidget")) return true;
    // Any other name counts when a header so called exists in the Qt Widgets include folder.
    return fs::exists(fs::path(MIRELL_QT_WIDGETS_DIR) / name);
}

TEST(Layout, EveryFolderIncludesOnlyWhatItMayUse) {
    const fs::path root = MIRELL_SOURCE_DIR;
    const std::map<std::string, Row> table = LayoutTable(Slurp(root / "README.md"));
    // A folder missing from the table would never be visited below and so would pass unchecked.
    for (const char* f : {"platform", "image", "formats", "processing", "lists", "printing", "app",
                          "resources", "cli", "tests"})
        ASSERT_TRUE(table.count(f)) << "the README's layout table has no row for " << f << "/";
    // Takes the first part of the path only: "formats/tiff/tiff.h" counts as formats, and an
    // include without a folder does not match.
    static const std::regex own("^\\s*#\\s*include\\s+\"([a-z_]+)/");
    // The module prefix is optional, so <QtWidgets/QLabel> and <QLabel> both give QLabel.
    static const std::regex qt("^\\s*#\\s*include\\s+<(?:Qt[A-Za-z]+/)?(Q[A-Za-z]+)>");
    std::vector<std::string> faults;
    for (const auto& [folder, row] : table) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::istringstream text(Slurp(entry.path()));
            std::string line;
            for (int n = 1; std::getline(text, line); ++n) {
                // A cheap test that spares most lines the two regex searches.
                if (line.find("include") == std::string::npos) continue;
                std::smatch m;
                const std::string where =
                    fs::relative(entry.path(), root).string() + ":" + std::to_string(n) + ": ";
                if (std::regex_search(line, m, own)) {
                    const std::string used = m[1];
                    // Includes of the own folder and of names without a row in the table pass.
                    if (used != folder && table.count(used) && !row.everything &&
                        !row.mayUse.count(used))
                        faults.push_back(where + folder + "/ may not use " + used + "/");
                } else if (std::regex_search(line, m, qt) && !row.widgets && !row.everything &&
                           IsWidgetsHeader(m[1])) {
                    faults.push_back(where + folder + "/ may not use Qt Widgets (" + m[1].str() +
                                     ")");
                }
            }
        }
    }
    // Faults are gathered and shown together, so one run lists every line to mend.
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
