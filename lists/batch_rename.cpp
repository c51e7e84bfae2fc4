/*
 * Renames a list of files to a common base name plus a number, keeping each file's folder and
 * extension. RenameList works in two steps, all files to temporary names and then each to its
 * final name, so that files in the list can take over one another's names. Before the first move
 * it writes a journal in each folder concerned, from which a later call can recover an interrupted
 * run. Each file's progress is held in a State, and the functions at the end turn the outcome into
 * an updated list and a message.
 */
#include "lists/batch_rename.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "lists/rename_journal.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/temporaries.h"

namespace lists {

// Counts by repeated division, so 0 to 9 give 1 and 1000 gives 4. The value is widened before it
// is negated, as the smallest int has no positive counterpart.
int DecimalDigits(int n) {
    int d = 1;
    for (long long v = n < 0 ? -static_cast<long long>(n) : n; v >= 10; v /= 10) ++d;
    return d;
}

// The lower bound is the width of the largest number, so the names line up: with 120 files a
// stored 1 becomes 3. The upper bound is raised to lo when needed, because std::clamp is undefined
// if its bounds cross.
int InitialRenameDigits(int stored, int n) {
    const int lo = DecimalDigits(n);
    return std::clamp(stored, lo, std::max(kRenameDigitsMax, lo));
}

// Uses the same bounds as the initial value, so a step beyond either end stays put: with 120
// files, 3 digits and a delta of -1 remain 3.
int StepRenameDigits(int digits, int delta, int n) {
    const int lo = DecimalDigits(n);
    return std::clamp(digits + delta, lo, std::max(kRenameDigitsMax, lo));
}

namespace {
// Pads with zeros on the left: "trip", 7 and 3 digits give "trip007". A number wider than the
// field is written in full. The clamp keeps the text inside the buffer and the width from going
// negative, which printf would take as left alignment.
std::string Numbered(const std::string& base, int number, int digits) {
    char num[32];
    std::snprintf(num, sizeof num, "%0*d", std::clamp(digits, 0, 20), number);
    return base + num;
}
}  // namespace

std::string RenamePreview(const std::string& base, int digits, int n) {
    return Numbered(base, 1, digits) + " - " + Numbered(base, n, digits);
}

// The folder is put in front without a separator, so dir has to bring its own.
std::string RenamedPath(const std::string& path, const std::string& base, int number, int digits) {
    const platform::PathParts pp = platform::SplitPath(path);
    return pp.dir + Numbered(base, number, digits) + pp.ext;
}

namespace {

// Identity of a file regardless of its name, ordered so that it can be a map key.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

bool Identify(const std::string& path, FileId& id, bool& regular) {
    struct stat st;
    // lstat describes a symbolic link itself, not what it points to, so a listed link is not
    // regular and is not renamed.
    if (::lstat(path.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    regular = S_ISREG(st.st_mode);
    return true;
}

std::string Reason(int err) {
    switch (err) {
        case EEXIST:
        case ENOTEMPTY:
            return "同じ名前のﾌｧｲﾙがあります";
        case ENOENT:
            return "ﾌｧｲﾙがありません";
        case EACCES:
        case EPERM:
        case EROFS:
            return "書き込みが許可されていません";
        case ENAMETOOLONG:
            return "ﾌｧｲﾙ名が長すぎます";
        default:
            return std::string("名前を変更できません (") + std::strerror(err) + ")";
    }
}

// Active files are still to be moved; Done ones bear their new name, whether moved or already
// right; Missing ones are not regular files or are listed twice; Blocked ones were refused or
// failed. Only Active files are touched by the steps below.
enum class State { Missing, Done, Blocked, Active };

// Deals with the journals earlier runs left in the folders of `paths`.
// False when there was none. A listed name that the journal recorded (as a
// file's old or temporary name) is followed to where that file is now: the
// list was made for that run.
bool TendEarlierRuns(const std::vector<std::string>& paths, RenameOutcome& out) {
    std::set<std::string> dirs;
    for (const std::string& p : paths) dirs.insert(platform::SplitPath(p).dir);
    bool any = false;
    for (const std::string& d : dirs) {
        // A journal half made when its run was killed.
        platform::RemoveStaleTemporaries(d.empty() ? "." : d);
        struct stat st;
        if (::lstat(platform::JoinPath(d.empty() ? "." : d, kRenameJournalName).c_str(), &st) == 0)
            any = true;
    }
    // Without a journal in any folder, recovery is not started and the new rename goes ahead.
    if (!any) return false;
    std::vector<RecoveredFile> files;
    for (const std::string& d : dirs) {
        Recovery r = RecoverRename(d);
        const std::string text = RecoveryMessage(d, r);
        if (!text.empty())
            platform::AppMessage(
                text, r.result == RecoveryResult::Busy || r.result == RecoveryResult::Unreadable
                          ? platform::MsgIcon::Warning
                          : platform::MsgIcon::Information);
        for (RecoveredFile& f : r.files) files.push_back(std::move(f));
    }
    for (const std::string& p : paths) {
        for (const RecoveredFile& f : files) {
            // A listed path may be the old name or the temporary one, depending on when the list
            // was made. The first match decides, and only names that changed are reported.
            if (p != f.old && p != f.temp) continue;
            if (f.now != p) out.recovered.emplace_back(p, f.now);
            break;
        }
    }
    out.earlierRun = true;
    return true;
}

}  // namespace

// The numbers are either empty, which counts from 1 in list order, or hold one value for each
// path. Every path ends up in renamed or failed, except when an earlier run was found: then only
// its recovery is reported and nothing new is renamed.
RenameOutcome RenameList(const std::vector<std::string>& paths, const std::string& base, int digits,
                         const RenameMover& mover, const std::vector<std::size_t>& numbers,
                         const RenameStop& stop) {
    const RenameMover move = mover ? mover : RenameMover(platform::RenameNoReplace);
    RenameOutcome out;
    if (TendEarlierRuns(paths, out)) return out;
    const std::size_t n = paths.size();
    std::vector<std::string> target(n), temp(n), reason(n);
    std::vector<State> state(n, State::Active);
    std::vector<FileId> ids(n);

    // A base that names another folder would move files out of their own.
    const bool badBase = base.find(platform::kSep) != std::string::npos;

    std::map<FileId, std::size_t> owner;  // which listed file has this identity
    for (std::size_t i = 0; i < n; ++i) {
        target[i] =
            RenamedPath(paths[i], base, numbers.empty() ? int(i) + 1 : int(numbers[i]), digits);
        FileId& id = ids[i];
        bool regular = false;
        if (badBase) {
            state[i] = State::Blocked;
            reason[i] = "代表名に「/」は使えません";
        } else if (!Identify(paths[i], id, regular) || !regular) {
            state[i] = State::Missing;
            reason[i] = "ﾌｧｲﾙがありません";
        } else if (!owner.emplace(id, i).second) {
            state[i] = State::Missing;  // listed twice: the first entry renames it
            reason[i] = "一覧に二度あります";
        } else if (target[i] == paths[i]) {
            // Nothing to move, but the file stays in owner. As it is not Active, no other file may
            // take its name.
            state[i] = State::Done;
        }
    }

    // A file may move only when its new name is free or held by a listed file
    // that itself moves away. Each refusal can block another file, so repeat
    // until nothing changes.
    auto settleBlocks = [&] {
        // Suppose A wants the name of B, and B wants a name held by an unlisted file. The first
        // pass lets A through and blocks B, the second blocks A because B now stays, and the third
        // changes nothing and ends the loop. Each further pass needs a newly blocked file, so the
        // loop finishes.
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 0; i < n; ++i) {
                if (state[i] != State::Active) continue;
                FileId id;
                bool regular = false;
                if (!Identify(target[i], id, regular)) continue;  // free
                auto it = owner.find(id);
                if (it != owner.end() && state[it->second] == State::Active) continue;
                state[i] = State::Blocked;
                reason[i] = "同じ名前のﾌｧｲﾙがあります";
                changed = true;
            }
        }
    };
    settleBlocks();

    // Temporary names, each free and unlike any other (a random part), so
    // that a journal names every file unmistakably.
    std::random_device rd;
    std::mt19937_64 rng((std::uint64_t(rd()) << 32) ^ rd());
    std::map<std::string, std::vector<std::size_t>> byFolder;
    for (std::size_t i = 0; i < n; ++i) {
        if (state[i] != State::Active) continue;
        const platform::PathParts pp = platform::SplitPath(paths[i]);
        for (int attempt = 0; attempt < 16; ++attempt) {
            char tag[64];
            // The list index at the end keeps names within this run distinct even if the random
            // parts were equal.
            std::snprintf(tag, sizeof tag, "mirell-rename-%012llx-%zu",
                          static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull), i);
            temp[i] = pp.dir + tag + pp.ext;
            FileId id;
            bool regular = false;
            if (!Identify(temp[i], id, regular)) break;
            // Cleared after each name already in use, so an empty string after the loop means that
            // all 16 attempts failed.
            temp[i].clear();
        }
        if (temp[i].empty()) {
            state[i] = State::Blocked;
            reason[i] = Reason(EEXIST);
            continue;
        }
        // Grouped by folder, as each folder gets its own journal.
        byFolder[pp.dir].push_back(i);
    }

    // The journals, before anything moves; a folder without one moves nothing.
    std::vector<RenameJournal> journals;
    for (const auto& [dir, members] : byFolder) {
        std::vector<JournalEntry> entries;
        for (std::size_t i : members)
            entries.push_back({std::uint64_t(ids[i].ino), platform::SplitPath(paths[i]).name(),
                               platform::SplitPath(temp[i]).name(),
                               platform::SplitPath(target[i]).name()});
        RenameJournal j;
        if (j.Create(dir, entries)) {
            journals.push_back(std::move(j));
            continue;
        }
        const std::string why = errno == EEXIST ? "別の一括ﾘﾈｰﾑが実行中です"
                                                : "中断に備える記録を書けません (" +
                                                      std::string(std::strerror(errno)) + ")";
        // Only this folder's files are held back; those in folders whose journal was written go
        // on.
        for (std::size_t i : members) {
            state[i] = State::Blocked;
            reason[i] = why;
        }
    }
    std::vector<bool> moved(n, false);
    std::vector<std::string> where(n);  // where a file that failed is, when not at its old name
    // Calls the run off before step two: files already moved go back to their old names, and the
    // rest only change state. If a move back fails, the temporary name goes into where, so that
    // the outcome says where the file now is.
    auto undoStepOne = [&](const std::string& why) {
        for (std::size_t i = 0; i < n; ++i) {
            if (state[i] != State::Active) continue;
            if (moved[i] && !move(temp[i], paths[i])) where[i] = temp[i];
            state[i] = State::Blocked;
            reason[i] = why;
        }
        for (RenameJournal& j : journals) j.Remove();
    };
    auto report = [&] {
        for (std::size_t i = 0; i < n; ++i) {
            if (state[i] == State::Done) out.renamed.emplace_back(paths[i], target[i]);
            if (state[i] == State::Missing || state[i] == State::Blocked)
                out.failed.push_back({paths[i], where[i].empty() ? paths[i] : where[i], reason[i]});
        }
    };

    // Step one: every moving file to its temporary name.
    for (std::size_t i = 0; i < n; ++i) {
        if (state[i] != State::Active) continue;
        // The stop request is consulted only in step one, where everything can still be taken
        // back; once step two begins, the run goes through to its end.
        if (stop && stop()) {
            out.interrupted = true;
            undoStepOne("中断しました");
            report();
            return out;
        }
        // Cleared first so that a mover which fails without setting errno is reported as EIO and
        // not with a leftover value.
        errno = 0;
        if (move(paths[i], temp[i])) {
            moved[i] = true;
            continue;
        }
        state[i] = State::Blocked;
        reason[i] = Reason(errno ? errno : EIO);
    }
    // Every journal must record the second phase before any file gets its final name; if one
    // cannot, the whole run is turned back.
    for (RenameJournal& j : journals) {
        if (j.BeginPhaseTwo()) continue;
        undoStepOne("中断に備える記録を書けません");
        report();
        return out;
    }

    // Step two: each to its new name; a failure takes the old name back.
    for (std::size_t i = 0; i < n; ++i) {
        if (state[i] != State::Active) continue;
        errno = 0;
        if (move(temp[i], target[i])) {
            state[i] = State::Done;
            continue;
        }
        state[i] = State::Blocked;
        reason[i] = Reason(errno ? errno : EIO);
        // The old name may already belong to another file that step two moved there. If the way
        // back fails, the file stays under its temporary name and is reported so.
        if (!move(temp[i], paths[i])) where[i] = temp[i];
    }
    for (RenameJournal& j : journals) j.Remove();
    report();
    return out;
}

// Gives the list as it should read after the run, in the same order and length; a path the outcome
// does not mention stays as it is.
std::vector<std::string> NamesAfterRename(const std::vector<std::string>& paths,
                                          const RenameOutcome& outcome) {
    std::map<std::string, std::string> now;
    for (const auto& [from, to] : outcome.recovered) now.emplace(from, to);
    for (const auto& [from, to] : outcome.renamed) now.emplace(from, to);
    // emplace keeps the first entry for a path, so failures must come after renames. A path listed
    // twice is in both lists, and this way both of its entries get the new name.
    for (const RenameFailure& f : outcome.failed) now.emplace(f.path, f.now);
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const std::string& p : paths) {
        const auto it = now.find(p);
        out.push_back(it == now.end() ? p : it->second);
    }
    return out;
}

std::string RenameFailureMessage(const RenameOutcome& outcome) {
    if (outcome.failed.empty()) return std::string();
    std::string text = "次の画像はﾌｧｲﾙ名を変更できませんでした";
    // Keeps the message box to a readable size: of 23 failures, 20 are listed and the last line
    // counts the other 3.
    const std::size_t shown = std::min<std::size_t>(outcome.failed.size(), 20);
    for (std::size_t i = 0; i < shown; ++i) {
        const RenameFailure& f = outcome.failed[i];
        text += "\n" + f.path + " （" + f.reason + "）";
        if (f.now != f.path) text += "\n　→ 現在の名前: " + f.now;
    }
    if (outcome.failed.size() > shown)
        text += "\nほか " + std::to_string(outcome.failed.size() - shown) + " 件";
    return text;
}

}  // namespace lists
