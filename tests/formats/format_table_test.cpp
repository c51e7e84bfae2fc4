// The links between the format table and what derives from it outside the
// code: the desktop file's MIME list, and rules every row must keep so that
// the dispatch stays independent of the table's order.
#include "formats/format_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using formats::FormatTable;

// Empty items are dropped, so the closing semicolon of a list adds nothing: "a;b;" gives two
// items. As a set, the result ignores order and repeats.
std::set<std::string> Split(const std::string& list) {
    std::set<std::string> out;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ';');)
        if (!item.empty()) out.insert(item);
    return out;
}

TEST(FormatTable, DesktopFileOffersExactlyTheReadableTypes) {
    std::ifstream in(std::string(MIRELL_SOURCE_DIR) + "/resources/io.github.mirell.Mirell.desktop");
    ASSERT_TRUE(in) << "resources/io.github.mirell.Mirell.desktop";
    std::string line, listed;
    // The prefix is nine characters long, hence substr(9). If the key occurs more than once, the
    // last line counts.
    while (std::getline(in, line))
        if (line.rfind("MimeType=", 0) == 0) listed = line.substr(9);
    std::set<std::string> expected;
    // Rows without a reader are left out. The comparison of the two sets then fails both for a
    // readable type the desktop file lacks and for a listed type no reader has.
    for (const auto& row : FormatTable())
        if (row.reader) expected.merge(Split(row.mimeTypes));
    EXPECT_EQ(Split(listed), expected);
}

TEST(FormatTable, NoDispatchedExtensionBeginsWithAnotherRows) {
    const auto& table = FormatTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = 0; j < table.size(); ++j) {
            // Pairs are visited in both orders because "begins with" works one way only. Within a
            // row an overlap does no harm, since either match leads to the same format.
            if (i == j) continue;
            for (const auto& a : table[i].extensions)
                for (const auto& b : table[j].extensions)
                    if ((a.uses & formats::kDispatched) && (b.uses & formats::kDispatched)) {
                        EXPECT_FALSE(formats::ExtensionBeginsWith(a.text, b.text))
                            << a.text << " would be taken for " << b.text;
                    }
        }
}

TEST(FormatTable, EveryRowIsWhole) {
    std::set<std::string> names;
    for (const auto& row : FormatTable()) {
        SCOPED_TRACE(row.name);
        bool dispatched = false;
        for (const auto& e : row.extensions) {
            const std::string text = e.text;
            ASSERT_GE(text.size(), 2u);
            EXPECT_EQ(text[0], '.');
            for (char c : text) EXPECT_FALSE(c >= 'A' && c <= 'Z') << text;
            // An extension marked as stored promises that a file can be written, so its row needs
            // a writer.
            if (e.uses & formats::kStored) {
                EXPECT_NE(row.writer, nullptr) << text;
            }
            if (e.uses & formats::kDispatched) dispatched = true;
        }
        // The rules below concern rows the dispatch can reach; the extension rules above hold for
        // the others as well.
        if (!dispatched) continue;
        EXPECT_TRUE(row.reader || row.writer);
        EXPECT_TRUE(names.insert(row.name).second) << "two rows named " << row.name;
        EXPECT_NE(std::string(row.displayName), "");
        if (row.reader) {
            EXPECT_NE(std::string(row.mimeTypes), "");
        }
        if (row.listPosition > 0) {
            EXPECT_NE(std::string(row.listLabel), "");
        }
    }
}

// Inserting into the set fails on a repeated text, so no two of the listed codes may read alike.
TEST(FormatTable, ResultCodesHaveTheirOwnText) {
    using formats::FileResult;
    std::set<std::string> texts;
    for (FileResult r :
         {FileResult::Ok, FileResult::Unsupported, FileResult::Corrupt, FileResult::CutShort,
          FileResult::OutOfMemory, FileResult::CannotOpen, FileResult::DiskFull})
        EXPECT_TRUE(texts.insert(formats::FileResultText(r)).second) << formats::FileResultText(r);
    EXPECT_EQ(std::string(formats::FileResultText(FileResult::CutShort)), "cut short");
}

}  // namespace
