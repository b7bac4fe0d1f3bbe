#include "logfile/log_file.h"

#include <cstring>
#include <string_view>

#include "logfile/text.h"

namespace tarvune {

void LogHeader::Clear() {
  std::memset(static_cast<LogHeaderValues*>(this), 0, sizeof(LogHeaderValues));
  cabrilloTags.Clear();
  adifFields.Clear();
}

LogFile::LogFile() {
  header.Clear();
  std::memset(comment, 0, sizeof comment);
}

int LogFile::ParseOptions(const char* options) {
  std::string_view text = options ? std::string_view(options) : std::string_view();
  auto has = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
  if (has("-tApproach")) approachTime = 1;
  if (has("-bNumeric")) numericBand = 1;
  if (has("-freq")) extraFields |= kExtraFrequency;
  if (has("-qsonum")) extraFields |= kExtraQsoNumber;

  std::size_t c = text.find("-c");
  if (c != std::string_view::npos) {
    ContestId id = ContestForCode(text.substr(c + 2));
    if (id != 0) header.contest = id;
  }
  if (header.contest == 0) return 0;

  std::size_t n = text.find("-n");
  if (n == std::string_view::npos) return 1;
  std::memset(comment, 0, sizeof comment);
  std::size_t open = text.find('"', n + 2);
  if (open == std::string_view::npos) return 1;
  std::size_t close = text.find('"', open + 1);
  std::string_view body = text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  std::size_t keep = body.size() < sizeof comment - 1 ? body.size() : sizeof comment - 1;
  std::memcpy(comment, body.data(), keep);
  comment[keep] = '\0';
  return 1;
}

}  // namespace tarvune
