// The NA contest logger's binary logs (read only): an 800-byte header and
// 40-byte records. NaFile reads the older files, whose header holds a
// contest code; Na9File the version 9 files, whose header names the
// contest in text and adds an entry category.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "logfile/log_file.h"

namespace tarvune {

class NaFile : public LogFile {
 public:
  static constexpr int kHeaderSize = 800;
  static constexpr int kRecordSize = 40;
  // Seconds from 1970-01-01 to 1980-01-01, where the record times start.
  static constexpr uint32_t kTimeOrigin = 315532800;

  NaFile() = default;
  explicit NaFile(const char* name) { Open(name, kInputMode); }

  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader) override { return 0; }
  int ReadQso(QsoRecord& q) override { return ReadRecord(q, true); }
  int WriteQso(const QsoRecord&) override { return 1; }
  // "record N at byte M": the records follow the header at a fixed size.
  void PlaceLastRecord(ReadProblem& problem, std::string reason) const override;

 protected:
  // Copies n bytes into text (cut to what it holds) and removes the
  // trailing blanks, but never the first character: a field of blanks gives
  // one blank. Returns the text's length.
  static std::size_t CopyTrimmed(const uint8_t* from, std::size_t n, char* text, std::size_t size);
  template <std::size_t N>
  static std::size_t CopyTrimmed(const uint8_t* from, std::size_t n, char (&text)[N]) {
    return CopyTrimmed(from, n, text, N);
  }

  // Opens the file and, for input, reads the header into block. 0 when the
  // file cannot be opened.
  int OpenAndReadHeader(const char* name, unsigned mode, std::array<uint8_t, kHeaderSize>& block);
  // The header fields both versions keep in the same places.
  void ReadStation(const uint8_t* block);
  // The station's own exchange, by the contest found.
  void ReadOwnExchange(const uint8_t* block);
  // Reads one record; the version 9 files keep no frequency.
  int ReadRecord(QsoRecord& q, bool keepFrequency);

  std::array<uint8_t, kHeaderSize> headerBlock{};
  // The band of the record before, tried first for the next one.
  BandNumber lastBand_ = 0;
};

class Na9File : public NaFile {
 public:
  Na9File() = default;
  explicit Na9File(const char* name) { Open(name, kInputMode); }

  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader) override { return 0; }
  int ReadQso(QsoRecord& q) override { return ReadRecord(q, false); }
  int WriteQso(const QsoRecord&) override { return 1; }

 protected:
  std::array<uint8_t, kHeaderSize> headerBlock9{};
};

}  // namespace tarvune
