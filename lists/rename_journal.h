// The record a batch rename keeps in each folder it works in, so that a run
// killed half-way can be finished or undone by the next one: every moving
// file's old, temporary and new name, written before the first move, and
// whether the moves to the new names had begun. It is removed after the
// last move.
//
// The journal appears under its name complete (written under a hidden name
// first) and locked by the run that wrote it, so a second run never takes
// a living run's journal for an abandoned one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lists {

inline constexpr const char* kRenameJournalName = "mirell-rename.journal";

// One moving file; names without their folder.
struct JournalEntry {
    std::uint64_t ino = 0;  // to find the file again when names are ambiguous
    std::string old, temp, target;
};

class RenameJournal {
  public:
    RenameJournal() = default;
    ~RenameJournal();  // closes, but leaves the file: only Remove() ends the record
    RenameJournal(RenameJournal&& o) noexcept;
    RenameJournal& operator=(RenameJournal&&) = delete;
    RenameJournal(const RenameJournal&) = delete;

    // False (errno set; EEXIST when a journal is there already) when the
    // record cannot be made durable; then nothing may move in `dir`.
    bool Create(const std::string& dir, const std::vector<JournalEntry>& entries);
    // Before the first move to a new name.
    bool BeginPhaseTwo();
    void Remove();

  private:
    std::string dir_;
    int fd_ = -1;
};

enum class RecoveryResult {
    None,        // no journal in the folder
    Undone,      // the run had not begun its second step: old names back
    Finished,    // it had: the new names taken
    Busy,        // another rename is running there now
    Unreadable,  // a journal that is no regular file or cannot be read
};

struct RecoveredFile {
    std::uint64_t ino = 0;
    std::string old, temp, target;  // full paths
    std::string now;                // where the file is after the recovery
};

struct Recovery {
    RecoveryResult result = RecoveryResult::None;
    std::vector<RecoveredFile> files;
};

// Finishes or undoes the rename recorded in `dir`, never replacing a file;
// a file that can take neither name keeps its temporary one. The journal is
// removed afterwards (unless Busy or Unreadable).
Recovery RecoverRename(const std::string& dir);

// What the user is told about a recovery (empty for None).
std::string RecoveryMessage(const std::string& dir, const Recovery& r);

}  // namespace lists
