#include "logfile/file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "logfile/content_detect.h"
#include "logfile/standard_input.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

std::ios::openmode ToStreamMode(unsigned mode) {
  std::ios::openmode m{};
  if (mode & kModeIn) m |= std::ios::in;
  if (mode & kModeOut) m |= std::ios::out;
  if (mode & kModeNoReplace) m |= std::ios::noreplace;
  if (mode & kModeBinary) m |= std::ios::binary;
  return m;
}

}  // namespace

File::File() : std::iostream(nullptr) {
  rdbuf(&buf_);
  ioBuffer_ = std::make_unique_for_overwrite<char[]>(kStreamBufferSize);
  buf_.pubsetbuf(ioBuffer_.get(), kStreamBufferSize);
}

File::~File() { CloseStream(); }

bool File::CloseStream() {
#ifdef TARVUNE_FUZZ_NULL_SINK
  if (buf_.IsSink()) {
    buf_.CloseSink();
    return true;
  }
#endif
  return !buf_.is_open() || buf_.close() != nullptr;
}

int File::Open(const char* name, unsigned mode) {
  if (name == nullptr) return 0;
  std::size_t len = std::strlen(name);
  fileName = std::make_unique<char[]>(len + 1);
  std::memcpy(fileName.get(), name, len + 1);
  CloseStream();
  buf_.mapBytes = 0;
  clear();
  writing_ = (mode & kModeOut) != 0;
  writeFailed_ = false;
#ifdef TARVUNE_FUZZ_NULL_SINK
  if (writing_ && (mode & kModeNoReplace) == 0 && std::strcmp(name, "/dev/null") == 0) {
    buf_.OpenSink(ioBuffer_.get(), kStreamBufferSize);
    return 1;
  }
#endif
  // A directory opens for reading like a file, and every read of it then
  // fails: it is refused here, as a file that is not there would be. The
  // system refuses to open a directory for writing, and an exclusive
  // creation fails on every name that exists.
  openError_ = 0;
  problem.Clear();
  if (IsStandardStream(name)) return OpenStandardStream();
  std::error_code ec;
  if (!writing_ && std::filesystem::is_directory(name, ec)) {
    openError_ = EISDIR;
    setstate(std::ios::failbit);
    return 0;
  }
  errno = 0;
  if (!buf_.open(name, ToStreamMode(mode))) {
    openError_ = errno;
    setstate(std::ios::failbit);
    return 0;
  }
  return (fail() || bad()) ? 0 : 1;
}

int File::OpenStandardStream() {
  if (writing_) {
    // Written at the end of whatever standard output already holds.
    errno = 0;
    if (!buf_.open(kStandardOutputPath, std::ios::out | std::ios::app | std::ios::binary)) {
      openError_ = errno;
      setstate(std::ios::failbit);
      return 0;
    }
    return 1;
  }
  const std::string_view start = StandardInputStart();
  errno = 0;
  if (!buf_.open(kStandardInputPath, std::ios::in | std::ios::binary)) {
    openError_ = errno;
    setstate(std::ios::failbit);
    return 0;
  }
  // A file given as standard input opens anew at its first byte; a pipe
  // goes on after the bytes already taken, which are given back first.
  if (buf_.pubseekoff(0, std::ios::cur) == std::streampos(std::streamoff(-1)))
    buf_.Replay(start.data(), start.size(), ioBuffer_.get());
  return 1;
}

int File::Close() {
  if (!CloseStream() && writing_) writeFailed_ = true;
  return 1;
}

int File::ReadSlow(void* buffer, int n) {
  if (n <= 0) return fail() || bad() ? 0 : 1;
  if (fail() || bad()) {
    if (!bad()) endOfInput = 1;
    return 0;
  }
  std::streamsize got = 0;
  try {
    got = buf_.sgetn(static_cast<char*>(buffer), n);
  } catch (const std::ios_base::failure&) {
    // The system's read failed (the name is a directory, or an I/O error):
    // the stream is bad, which is not the end of the input.
    setstate(std::ios::badbit);
    return 0;
  }
  if (got == n) return 1;
  setstate(std::ios::eofbit | std::ios::failbit);
  endOfInput = 1;
  return 0;
}

int File::ReadUpTo(void* buffer, int n) {
  if (n <= 0) return 0;
  if (fail() || bad()) {
    if (!bad()) endOfInput = 1;
    return 0;
  }
  std::streamsize got = 0;
  try {
    got = buf_.sgetn(static_cast<char*>(buffer), n);
  } catch (const std::ios_base::failure&) {
    setstate(std::ios::badbit);  // a failed system read, as in ReadSlow
    return 0;
  }
  if (got > 0) return static_cast<int>(got);
  setstate(std::ios::eofbit | std::ios::failbit);
  endOfInput = 1;
  return 0;
}

int File::ReadRecord(void* buffer, int n) {
  const int got = ReadUpTo(buffer, n);
  if (got == n || got == 0) return got == n ? 1 : 0;
  if (IsPadding(std::string_view(static_cast<const char*>(buffer), static_cast<std::size_t>(got)))) {
    setstate(std::ios::eofbit | std::ios::failbit);
    endOfInput = 1;
  }
  return 0;
}

int File::WriteSlow(const void* buffer, int n) {
  if (fail() || bad()) {
    writeFailed_ = true;
    return 0;
  }
  if (n > 0 && buf_.sputn(static_cast<const char*>(buffer), n) != n) {
    setstate(std::ios::badbit);
    writeFailed_ = true;
    return 0;
  }
  return 1;
}

namespace {

// Bit i set where p[i] is a line feed, for the 64 bytes at p.
uint64_t LineFeedsOf64(const char* p) {
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    bits |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)))} << (16 * i);
  }
  return bits;
#else
  // Eight bytes a step: a byte that is a line feed becomes 0x80, every
  // other one 0, and the eight top bits are gathered by one multiplication.
  constexpr uint64_t kFeeds = 0x0A0A0A0A0A0A0A0AULL, kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    uint64_t w;
    std::memcpy(&w, p + 8 * i, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    const uint64_t x = w ^ kFeeds;
    const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    bits |= ((zero >> 7) * 0x0102040810204080ULL >> 56) << (8 * i);
  }
  return bits;
#endif
}

}  // namespace

void File::MapLineFeeds(const char* from, const char* end) {
  if (!lineFeedMap_) {
    lineFeedMap_ = std::make_unique_for_overwrite<uint64_t[]>(kMapWords);
    lineFeeds_ = lineFeedMap_.get();
  }
  const std::size_t words = std::min(static_cast<std::size_t>(end - from) / 64, kMapWords);
  for (std::size_t w = 0; w < words; ++w) lineFeeds_[w] = LineFeedsOf64(from + 64 * w);
  buf_.mapFrom = from;
  buf_.mapBytes = 64 * words;
}

const char* File::PeekLineSlow(std::size_t maxChars, std::size_t* length) {
  if (fail() || bad() || eof()) return nullptr;
  // Only what the buffer already holds: refilling it (and every way that
  // can fail) is left to GetLine, once a buffer.
  char* g = buf_.gptr();
  char* e = buf_.egptr();
  const char* const limit = g + std::min(maxChars, static_cast<std::size_t>(e - g));
  std::size_t at = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(g) -
                                            reinterpret_cast<std::uintptr_t>(buf_.mapFrom));
  if (at >= buf_.mapBytes || buf_.mapFrom + buf_.mapBytes > e) {
    MapLineFeeds(g, e);
    at = 0;
  }
  // The map from g on, then the bytes after it (fewer than 64 at the end of
  // the buffer).
  const char* lf = nullptr;
  for (std::size_t pos = at; pos < buf_.mapBytes && buf_.mapFrom + pos < limit; pos = (pos | 63) + 1) {
    if (const uint64_t feeds = lineFeeds_[pos / 64] >> (pos % 64)) {
      lf = buf_.mapFrom + pos + std::countr_zero(feeds);
      break;
    }
  }
  const char* const mapEnd = buf_.mapFrom + buf_.mapBytes;
  if (lf == nullptr && mapEnd < limit)
    lf = static_cast<const char*>(std::memchr(mapEnd, '\n', static_cast<std::size_t>(limit - mapEnd)));
  if (lf == nullptr || lf >= limit) return nullptr;
  *length = static_cast<std::size_t>(lf - g);
  buf_.gbump(static_cast<int>(*length + 1));
  return g;
}

int File::GetLine(char* buffer, int n) { return GetLine(buffer, n, nullptr); }

int File::GetLine(char* buffer, int n, std::size_t* textLength) {
  if (textLength != nullptr) *textLength = 0;
  if (n <= 0) return 0;
  buffer[0] = '\0';
  if (fail() || bad() || eof()) {
    setstate(std::ios::failbit);
    return 0;
  }
  int stored = 0;
  const int limit = n - 1;
  bool any = false;
  // Where the first NUL of the line went, when the caller wants the length
  // of the line as a C string: found in the stream's buffer as each piece
  // is copied, rather than by reading the copy again.
  std::size_t firstNul = static_cast<std::size_t>(-1);
  auto copy = [&](const char* from, std::size_t count) {
    if (textLength != nullptr && firstNul == static_cast<std::size_t>(-1)) {
      if (const void* nul = std::memchr(from, '\0', count))
        firstNul = static_cast<std::size_t>(stored) + static_cast<std::size_t>(static_cast<const char*>(nul) - from);
    }
    std::memcpy(buffer + stored, from, count);
    stored += static_cast<int>(count);
  };
  auto finish = [&] {
    buffer[stored] = '\0';
    if (textLength != nullptr) *textLength = firstNul < static_cast<std::size_t>(stored) ? firstNul : static_cast<std::size_t>(stored);
  };
  for (;;) {
    char* g = buf_.gptr();
    char* e = buf_.egptr();
    if (g == e) {
      int next;
      try {
        next = buf_.underflow();
      } catch (const std::ios_base::failure&) {
        setstate(std::ios::badbit);
        buffer[0] = '\0';
        return 0;
      }
      if (next == std::char_traits<char>::eof()) break;
      g = buf_.gptr();
      e = buf_.egptr();
    }
    any = true;
    std::size_t room = static_cast<std::size_t>(limit - stored);
    std::size_t avail = static_cast<std::size_t>(e - g);
    std::size_t span = std::min(room, avail);
    const char* lf = static_cast<const char*>(std::memchr(g, '\n', span));
    if (lf != nullptr) {
      std::size_t take = static_cast<std::size_t>(lf - g);
      copy(g, take);
      buf_.gbump(static_cast<int>(take + 1));
      finish();
      return 1;
    }
    copy(g, span);
    buf_.gbump(static_cast<int>(span));
    if (stored == limit) {
      finish();
      return 1;
    }
  }
  finish();
  if (!any) {
    setstate(std::ios::eofbit | std::ios::failbit);
    return 0;
  }
  return 1;
}

const char* File::Extension() const {
  if (!fileName) return nullptr;
  const char* dot = std::strrchr(fileName.get(), '.');
  return dot ? dot + 1 : nullptr;
}

void File::SeekTo(std::streamoff position) {
  if (fail() || bad() || eof()) return;
  if (buf_.pubseekpos(position) == std::streampos(std::streamoff(-1))) setstate(std::ios::failbit);
}

int File::DetectType() {
  const char* ext = Extension();
  const std::string_view extension = ext != nullptr ? std::string_view(ext) : std::string_view();
  if (IsStandardStream(FileName())) {
    detectedBytes_ = StandardInputStart().size();
    return DetectInputType(StandardInputStart(), {});
  }
  char bytes[kDetectSpan];
  std::size_t got = 0;
  if (buf_.is_open() && !fail() && !bad()) {
    std::streampos here = buf_.pubseekoff(0, std::ios::cur);
    if (buf_.pubseekpos(0) != std::streampos(std::streamoff(-1))) {
      try {
        const std::streamsize n = buf_.sgetn(bytes, static_cast<std::streamsize>(sizeof bytes));
        got = n > 0 ? static_cast<std::size_t>(n) : 0;
      } catch (const std::ios_base::failure&) {
        setstate(std::ios::badbit);  // unreadable: no bytes to test
        got = 0;
      }
    }
    if (here != std::streampos(std::streamoff(-1))) buf_.pubseekpos(here);
  }
  detectedBytes_ = got;
  return DetectInputType(std::string_view(bytes, got), extension);
}

void File::NoteRecordNotRead(uint64_t record, uint64_t offset, int size) {
  if (bad()) problem.AtRecord(record, offset, "the system could not read the file");
  else problem.AtRecord(record, offset, "the file ends inside this " + std::to_string(size) + "-byte record (it was cut)");
}

unsigned File::SkipLeadingBlankLines() {
  using Traits = std::char_traits<char>;
  unsigned lines = 0;
  if (fail() || bad()) return 0;
  try {
    // The byte order mark: the first bytes of the file lie in one buffer.
    if (buf_.sgetc() != Traits::eof() && buf_.egptr() - buf_.gptr() >= 3 &&
        std::memcmp(buf_.gptr(), "\xEF\xBB\xBF", 3) == 0)
      buf_.gbump(3);
    for (;;) {
      if (buf_.sgetc() == Traits::eof()) break;
      const char* g = buf_.gptr();
      const char* e = buf_.egptr();
      const char* p = g;
      while (p < e && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
      if (p < e && *p != '\n') break;  // a line that holds something
      // A blank line (or blanks up to the end of the buffer, read on).
      const bool lineEnd = p < e;
      buf_.gbump(static_cast<int>(p - g) + (lineEnd ? 1 : 0));
      if (lineEnd) ++lines;
    }
  } catch (const std::ios_base::failure&) {
    setstate(std::ios::badbit);
  }
  return lines;
}

}  // namespace tarvune
