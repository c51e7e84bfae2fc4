// Batch rename ("ﾌｧｲﾙ名の一括変更"): every listed file gets a common base name
// and a running number, keeping its folder and extension.
//
// No file is ever replaced. The new names of a list may be the old names of
// other listed files (a list that already follows the pattern, or the same
// files in another order), so the files move in two steps: first each to a
// unique temporary name in its own folder, then each to its new name. A file
// whose second step fails gets its old name back.
//
// Before the first step each folder gets a journal of the moves
// (lists/rename_journal.h). A run that finds one left by a run that was
// killed finishes or undoes that run first, says so, and renames nothing
// more: the names it was given may be those of before.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lists {

inline constexpr int kRenameDigitsMax = 5;
inline constexpr std::size_t kRenameBaseMax = 256;

// What the list window says once every listed file was renamed, and what the
// failure message adds when only some kept their names. The list follows
// the files either way.
inline constexpr const char* kRenamedAllText =
    "ここに表示されている画像は全てﾌｧｲﾙ名が変更されました。\n"
    "一覧と参照ｲﾒｰｼﾞは新しいﾌｧｲﾙ名に合わせました。";
inline constexpr const char* kRenamedOthersText =
    "その他の画像はﾌｧｲﾙ名が変更されました。\n一覧は新しいﾌｧｲﾙ名に合わせました。";

// Decimal digits of n (1 for 0).
int DecimalDigits(int n);
// The digits the dialog starts with: the stored value, raised to the digits
// of n.
int InitialRenameDigits(int stored, int n);
// One arrow step: at least the digits of n, at most 5 (unless n itself needs
// more, then exactly those).
int StepRenameDigits(int digits, int delta, int n);
// "photo001 - photo012".
std::string RenamePreview(const std::string& base, int digits, int n);
// Folder + base + number with `digits` zeros + the path's extension.
std::string RenamedPath(const std::string& path, const std::string& base, int number, int digits);

struct RenameFailure {
    std::string path;    // the name the file had
    std::string now;     // where it is now (== path when it kept its name)
    std::string reason;  // short Japanese text
};

struct RenameOutcome {
    std::vector<std::pair<std::string, std::string>> renamed;  // old, new
    std::vector<RenameFailure> failed;
    // An earlier run's journal was dealt with (or another run holds one):
    // nothing was renamed now; `recovered` says where listed files are.
    bool earlierRun = false;
    std::vector<std::pair<std::string, std::string>> recovered;  // listed, now
    // Stopped before the second step: every file has its old name again
    // (those that could not take it back are in `failed` with `now`).
    bool interrupted = false;
    bool AllRenamed() const { return failed.empty() && !earlierRun && !interrupted; }
};

// The move used by both steps; tests put a failing one in its place.
using RenameMover = std::function<bool(const std::string& from, const std::string& to)>;
// Asked before each move of the first step; true stops the run, which then
// undoes its first step. Once the second step began it runs to the end.
using RenameStop = std::function<bool()>;

// Renames paths[i] to RenamedPath(paths[i], base, i + 1, digits). Files whose
// new name is taken by a file outside the list keep their names (and so may
// block others); missing files fail; a file that already has its new name
// counts as renamed.
// `numbers` gives each path its number (empty: 1, 2, … in order), for
// workers that each rename a part of one list.
RenameOutcome RenameList(const std::vector<std::string>& paths, const std::string& base, int digits,
                         const RenameMover& move = {}, const std::vector<std::size_t>& numbers = {},
                         const RenameStop& stop = {});

// The name each of `paths` has after the rename: its new name, the
// temporary name a failed second step left it under, or its old one. The
// list that handed the files over follows them with these.
std::vector<std::string> NamesAfterRename(const std::vector<std::string>& paths,
                                          const RenameOutcome& outcome);

// The one message at the end naming the files that kept their names, or
// empty when all were renamed. At most 20 names, then the count of the rest.
std::string RenameFailureMessage(const RenameOutcome& outcome);

}  // namespace lists
