// Shared fuzz harness: reads the input from memory through the format
// dispatch (the extension picks the reader) with a memory cap and a picture
// cap, checks the reader's promises and releases the record. Messages are
// swallowed.
//
// The environment shapes a run:
//   MIRELL_FUZZ_PIXELS    largest picture in pixels (default 2^16, so that a
//                         few header bytes declaring 20 MP cannot take every
//                         run's time; "full" lifts it to the readers' own)
//   MIRELL_FUZZ_MEM_FAIL  1: each input also makes one allocation of its
//                         read fail (which one follows from its bytes, so a
//                         crash replays)
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "formats/request.h"
#include "formats/source.h"

namespace fuzz {

// Returns 0 always (libFuzzer's convention).
int LoadThroughDispatch(const std::uint8_t* data, std::size_t size, const char* extension);

// The header alone, with the metadata: size and metadata or a refusal, no
// pixel block.
int ProbeThroughDispatch(const std::uint8_t* data, std::size_t size, const char* extension);

// For callers that read a Source of their own: the input in memory, with
// the same sink and caps, and a request named "input" + extension whose
// limits hold this run's picture cap; afterwards no memory block may be
// left allocated.
int ReadFromMemory(
    const std::uint8_t* data, std::size_t size, const char* extension,
    const std::function<void(formats::Source& in, const formats::ReadRequest&)>& read);

// For callers that take a path: the input written to one reused file with
// the given extension in a private temporary folder, with the same sink and
// caps; `read` gets the file's path; afterwards no memory block may be left
// allocated. The folder goes at exit, and one left by a target that died
// goes when the next target starts.
int ReadThroughFile(const std::uint8_t* data, std::size_t size, const char* extension,
                    const std::function<void(const std::string& path)>& read);

// The file at `path` converted as mirell-cli convert does (ConvertImage) into
// one file of each extension beside it, each removed again; a result that
// disagrees with the output file (a success without it, a failure leaving
// one) is a broken promise.
void ConvertToEach(const std::string& path, std::initializer_list<const char*> extensions);

// Every message of the process swallowed from now on, as the harness's own
// runs swallow them.
void SilenceMessages();

// The picture cap of this run, for callers that build their own request.
std::int64_t PixelCap();

// Aborts with the broken promise named.
[[noreturn]] void Broken(const char* what);

}  // namespace fuzz
