// The check every writing command makes before any work: no output may be
// one of the inputs (by what the names are on disk, after links, not by how
// they are spelled), and no two inputs may be written to one output.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace platform {

// Device and inode of a file.
struct FileIdentity {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// What `path` names after links ("-": standard input, or standard output
// when `output`); false when it names nothing.
bool IdentityOf(const std::string& path, FileIdentity& id, bool output = false);

class OutputGuard {
  public:
    enum class Clash {
        None,
        IsAnInput,     // the output is the input `other` (perhaps under another name)
        SharedOutput,  // the input `other` is written to the same output
    };
    struct Verdict {
        Clash clash = Clash::None;
        std::string other;
    };

    // Every file the command reads: pictures, tables, texts.
    void AddInput(const std::string& path);
    // `output`, to be made from `input` (empty: from all of them, as a
    // catalogue or a PDF is). The first claim of an output wins; a later
    // one gets SharedOutput.
    Verdict Claim(const std::string& output, const std::string& input = std::string());

  private:
    // An output that exists is known by its identity; one that does not yet
    // by its folder's identity and its name.
    using Key = std::tuple<FileIdentity, std::string>;
    bool KeyOf(const std::string& output, Key& key) const;

    std::map<FileIdentity, std::string> inputs_;
    std::map<Key, std::string> claimed_;
};

}  // namespace platform
