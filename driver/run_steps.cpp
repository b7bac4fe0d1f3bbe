#include "driver/run_steps.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "contest/contest_rules_file.h"
#include "driver/format_selection.h"
#include "driver/format_table.h"
#include "formats/cabrillo/cab3_file.h"
#include "logfile/contest_names.h"
#include "logfile/content_detect.h"
#include "logfile/read_problem.h"
#include "logfile/standard_input.h"
#include "logfile/text.h"
#include "refdata/reference_tables.h"

namespace tarvune {

namespace {

// The run's console lines end in LF CR, as every message of the program.
void PrintLine(const std::string& text) { std::printf("%s\n\r", text.c_str()); }

const char* FormatName(int type) {
  switch (type) {
    case kTypeCt: return "CT log (before version 8)";
    case kTypeCt8: return "CT 8 log";
    case kTypeCt9: return "CT 9 log";
    case kTypeTr: return "TR listing";
    case kTypeDbase: return "dBase table";
    case kTypeNa: return "NA log";
    case kTypeWrtc: return "WRTC log";
    case kTypeDxi: return "DXI log";
    case kTypeSdf: return "SD file";
    case kTypeNa9: return "NA 9 log";
    case kTypeDxClus: return "DX-cluster log";
    case kTypeAdif: return "ADIF file";
    case kTypeArrl: return "ARRL log";
    case kTypeCabrillo:
    case kTypeCabrillo3: return "Cabrillo log";
    default: return "log";
  }
}

// What the system's error number of a failed open means for an input.
std::string InputOpenReason(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "permission denied: the file cannot be read";
    case EISDIR: return "a folder, not a file";
    case ENOTDIR: return "no such file: a part of its path is no folder";
    case 0: return "the file could not be opened";
    default: return std::string("the file could not be opened: ") + std::strerror(error);
  }
}

// The first bytes of a file, for a message: whatever could be read.
std::string FirstBytes(const std::string& name) {
  if (IsStandardStream(name.c_str())) return std::string(StandardInputStart());
  File f;
  if (!f.Open(name.c_str(), kInputMode)) return {};
  char bytes[kDetectSpan];
  const int got = f.ReadUpTo(bytes, static_cast<int>(sizeof bytes));
  return std::string(bytes, got > 0 ? static_cast<std::size_t>(got) : 0);
}

// Why the input cannot be converted before any reader has looked at it: it
// cannot be opened, or it is empty (the probe has opened it and detected
// its type). Empty when neither holds.
std::string InputFileProblem(const std::string& name, const File& probe, bool opened) {
  if (IsStandardStream(name.c_str())) return StandardInputStart().empty() ? "standard input is empty" : std::string();
  if (!opened) return InputOpenReason(probe.OpenError());
  if (probe.DetectedBytes() == 0) return probe.bad() ? "the file cannot be read" : "the file is empty";
  return {};
}

// What the output's name or format word fails to name.
std::string NoOutputFormatLine(const std::string& outputName, std::string_view outputFormat) {
  constexpr const char* kKnown = "bin, dbf, dat, sdf, log, adi, adif, cab, cbr, cabrillo, adx, csv, tsv, json";
  if (!outputFormat.empty())
    return "--to=" + std::string(outputFormat) + ": no output format has that name (" + kKnown + ")";
  if (IsStandardStream(outputName.c_str()))
    return "standard output: give its format with --to=EXT, e.g. --to=adi (" + std::string(kKnown) + ")";
  const std::size_t dot = outputName.rfind('.');
  if (dot == std::string::npos)
    return outputName + ": the name has no extension to choose the format by (" + kKnown + ")";
  const std::string ext = outputName.substr(dot + 1);
  if (InputTypeOfExtension(ext) != kTypeNone || EqualsNoCase(ext, "qdf"))
    return outputName + ": " + Quoted(ext) + " is a format this program only reads (it writes " + kKnown + ")";
  return outputName + ": " + Quoted(ext) + " names no output format (" + kKnown + ")";
}

// Why an output could not be created.
std::string OutputOpenLine(const std::string& name, int error) {
  if (IsStandardStream(name.c_str())) return "standard output could not be opened";
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return name + ": a folder of that name exists: give a file name";
  switch (error) {
    case EEXIST: return name + ": the file exists already: give another name or remove it";
    case EACCES:
    case EPERM: return name + ": no permission to create a file there";
    case ENOENT: return name + ": no such folder";
    case ENOTDIR: return name + ": a part of its path is no folder";
    case EROFS: return name + ": the folder is on a disk that cannot be written";
    case 0: return name + ": the file could not be created";
    default: return name + ": the file could not be created: " + std::strerror(error);
  }
}

}  // namespace

std::unique_ptr<LogFile> OpenInputLog(const std::string& inputName, bool onePass) {
  const std::string_view shown = MessageName(inputName);
  // A file that cannot be opened or holds nothing: the name alone says
  // which message, as it always has (a ".bin" or ".adi" name is typed).
  // One look at the file: whether it opens, its first bytes, its type.
  File probe;
  const bool stdIn = IsStandardStream(inputName.c_str());
  const bool opened = stdIn || probe.Open(inputName.c_str(), kInputMode) != 0;
  const int inputType = stdIn ? InputTypeFor(inputName.c_str()) : opened ? probe.DetectType() : kTypeNone;
  if (const std::string why = InputFileProblem(inputName, probe, opened); !why.empty()) {
    const std::size_t dot = inputName.rfind('.');
    const int named = dot == std::string::npos ? kTypeNone : InputTypeOfExtension(std::string_view(inputName).substr(dot + 1));
    if (named == kTypeNone || IsStandardStream(inputName.c_str())) std::fputs("File type or contest not implemented!\n\r", stdout);
    else std::printf("Error opening %s\n\r", inputName.c_str());
    PrintLine(IsStandardStream(inputName.c_str()) ? why : std::string(shown) + ": " + why);
    return nullptr;
  }
  probe.Close();
  std::unique_ptr<LogFile> input = NewInputFormat(inputType);
  if (!input) {
    std::fputs("File type or contest not implemented!\n\r", stdout);
    std::string start = FirstBytes(inputName);
    start = start.substr(TextStart(start));
    PrintLine(std::string(shown) + ": its first bytes fit no log format this program reads (they begin " +
              Quoted(start.substr(0, 24)) + ")");
    return nullptr;
  }
  input->onePass = onePass;
  if (!input->Open(inputName.c_str(), kInputMode)) {
    std::printf("Error opening %s\n\r", inputName.c_str());
    if (input->problem.IsSet()) PrintLine(input->problem.Line(inputName));
    else if (input->OpenError() != 0) PrintLine(std::string(shown) + ": " + InputOpenReason(input->OpenError()));
    else PrintLine(std::string(shown) + ": the " + FormatName(inputType) + " reader refused its first bytes");
    return nullptr;
  }
  return input;
}

std::unique_ptr<LogFile> OpenOutputLog(const std::string& outputName, std::string_view outputFormat, bool quiet) {
  auto refuse = [quiet](const char* message, const std::string& why) {
    if (!quiet) {
      std::fputs(message, stdout);
      PrintLine(why);
    }
    return nullptr;
  };
  const int outputType = OutputTypeFor(outputName.c_str(), outputFormat);
  std::unique_ptr<LogFile> output = NewOutputFormat(outputType);
  if (!output) return refuse("File type not implemented!\n\r", NoOutputFormatLine(outputName, outputFormat));
  // A dBase table's header is written again at the end, with a seek back,
  // which a pipe cannot take.
  if (outputType == kTypeDbase && IsStandardStream(outputName.c_str()))
    return refuse("Output file could not be opened\n\r",
                  "standard output: a dBase table is finished by a seek back to its header: give a file name");
  if (!output->Open(outputName.c_str(), kOutputMode))
    return refuse("Output file could not be opened\n\r", OutputOpenLine(outputName, output->OpenError()));
  return output;
}

void PrintReadProblem(const LogFile& input, const std::string& inputName) {
  if (input.problem.IsSet()) {
    PrintLine(input.problem.Line(inputName));
    return;
  }
  if (input.bad()) {
    PrintLine(std::string(MessageName(inputName)) + ": the system could not read the file");
    return;
  }
  PrintLine(std::string(MessageName(inputName)) + ": the record after QSO " + std::to_string(input.qsoCount) +
            " could not be read");
}

void RemoveOutput(const std::string& outputName) {
  if (IsStandardStream(outputName.c_str())) return;
  std::remove(outputName.c_str());
}

void SendConsoleToStandardError() {
  std::fflush(stdout);
#if defined(__GLIBC__)
  // The C library of this system keeps the console streams in variables a
  // program may set: every message printed to stdout now goes to stderr,
  // and the output file opens the real standard output by its own name.
  stdout = stderr;
#endif
}

bool IsCabrillo3Output(const std::string& outputName, std::string_view outputFormat) {
  return OutputTypeFor(outputName.c_str(), outputFormat) == kTypeCabrillo3;
}

namespace {

using Kind = CabRulesContest::Kind;
// A name of a rules file (the function ContestName gives the tables').
using RulesContestName = struct ContestName;

// The kind of mode of a rules file's mode.
Kind KindOfMode(ContestMode mode) {
  switch (mode) {
    case ContestMode::kCw: return CabRulesContest::kCw;
    case ContestMode::kSsb:
    case ContestMode::kAm:
    case ContestMode::kFm: return CabRulesContest::kPhone;
    case ContestMode::kRtty: return CabRulesContest::kRtty;
    default: return CabRulesContest::kDigital;
  }
}

// The modes of a name: its own, else its file's.
const std::vector<ContestMode>& ModesOf(const ContestRules& rules, const RulesContestName& name) {
  return name.modes.empty() ? rules.modes : name.modes;
}

bool NameHasKind(const ContestRules& rules, const RulesContestName& name, Kind kind) {
  const std::vector<ContestMode>& modes = ModesOf(rules, name);
  return std::any_of(modes.begin(), modes.end(), [kind](ContestMode m) { return KindOfMode(m) == kind; });
}

// The kind a name's modes are all of; kKinds when they are of several.
Kind KindOfName(const ContestRules& rules, const RulesContestName& name) {
  Kind kind = CabRulesContest::kKinds;
  for (ContestMode m : ModesOf(rules, name)) {
    if (kind != CabRulesContest::kKinds && KindOfMode(m) != kind) return CabRulesContest::kKinds;
    kind = KindOfMode(m);
  }
  return kind;
}

// The file's first name for the kind of mode, nullptr when it has none.
const RulesContestName* NameOfKind(const ContestRules& rules, Kind kind) {
  for (const RulesContestName& name : rules.names)
    if (NameHasKind(rules, name, kind)) return &name;
  return nullptr;
}

// The CONTEST of a name: its Cabrillo spelling, else ADIF's (a file that
// knows no Cabrillo name for it).
std::string NameText(const RulesContestName& name) { return !name.cabrillo.empty() ? name.cabrillo : name.adif; }

// The types of one place of the exchange blocks, each once (the call, which
// has its own column, left out); with exchange set, of every place after
// the report ("the exchange": whichever a station sends). serialFirst puts
// a serial first: of a worked station, a serial the record has is what it
// sent (a state in the same place is often a logger's look-up).
std::array<std::string_view, 4> TypesAt(const std::vector<const ExchangeRule*>& blocks, std::size_t at, bool serialFirst,
                                        bool exchange = false) {
  std::vector<FieldType> found;
  for (const ExchangeRule* block : blocks) {
    std::size_t place = 0;
    for (const ExchangeField& field : block->fields) {
      if (field.type == FieldType::kCall) continue;
      const bool report = place == 0 && field.type == FieldType::kRst;
      if (exchange ? !report : place == at) found.push_back(field.type);
      ++place;
    }
  }
  if (serialFirst && std::find(found.begin(), found.end(), FieldType::kSerial) != found.end())
    found.insert(found.begin(), FieldType::kSerial);
  std::array<std::string_view, 4> types{};
  std::size_t n = 0;
  for (FieldType type : found) {
    const std::string_view word = FieldTypeWord(type);
    if (n < types.size() && std::find(types.begin(), types.begin() + static_cast<std::ptrdiff_t>(n), word) ==
                                types.begin() + static_cast<std::ptrdiff_t>(n))
      types[n++] = word;
  }
  return types;
}

// The most fields (without the call) a block of the file has.
std::size_t MostFields(const ContestRules& rules) {
  std::size_t most = 0;
  for (const ExchangeRule& block : rules.exchange)
    most = std::max<std::size_t>(most, static_cast<std::size_t>(std::count_if(
                                           block.fields.begin(), block.fields.end(),
                                           [](const ExchangeField& f) { return f.type != FieldType::kCall; })));
  return most;
}

// The QSO line of a contest of the rules: the file's [cabrillo] columns,
// else a column for each place of its exchange. A column of several types
// (the state, province or serial of ARRL RTTY) sends what the log's own
// station sends, by the block of its call's country where that tells it.
CabTemplate RulesLayout(const ContestRules& rules, std::string_view ownCall) {
  const std::shared_ptr<const CtyFile> countries = LoadCountryTable();
  const std::vector<const ExchangeRule*> own = ExchangesOfStation(rules, ownCall, countries.get());
  std::vector<const ExchangeRule*> all;
  for (const ExchangeRule& block : rules.exchange) all.push_back(&block);
  std::vector<CabRulesColumn> columns;
  uint8_t callWidth = 13;
  const CabrilloRules& cabrillo = rules.cabrillo;
  if (!cabrillo.sent.empty()) {
    const bool received = cabrillo.received.size() == cabrillo.sent.size();
    bool call = false;
    for (std::size_t i = 0; i < cabrillo.sent.size(); ++i) {
      const CabrilloColumn& sent = cabrillo.sent[i];
      if (sent.what == ColumnField::kCall && !call) callWidth = static_cast<uint8_t>(std::clamp(sent.width, 1, 40));
      call = call || sent.what == ColumnField::kCall;
      if (sent.what == ColumnField::kCall || sent.what == ColumnField::kBlank) continue;
      CabRulesColumn c;
      c.width = static_cast<uint8_t>(std::clamp(sent.width, 0, 40));
      c.rightAlign = sent.rightAlign;
      const auto typesOf = [&](const CabrilloColumn& column, const std::vector<const ExchangeRule*>& blocks, bool serialFirst) {
        if (column.what == ColumnField::kExchange) return TypesAt(blocks, 0, serialFirst, true);
        std::array<std::string_view, 4> one{};
        one[0] = FieldTypeWord(column.field);
        return one;
      };
      c.sent = typesOf(sent, own, false);
      c.received = typesOf(received ? cabrillo.received[i] : sent, all, true);
      columns.push_back(c);
    }
  } else {
    for (std::size_t at = 0; at < MostFields(rules); ++at) {
      CabRulesColumn c;
      c.sent = TypesAt(own, at, false);
      c.received = TypesAt(all, at, true);
      columns.push_back(c);
    }
  }
  return CabTemplateForRules(callWidth, columns.data(), columns.size());
}

// The station's own call: the header's, else the first record's.
std::string_view OwnCallOf(const LogHeader& header, const QsoRecord& first) {
  const std::string_view call(header.call, FieldLength(header.call, sizeof header.call));
  if (!call.empty()) return call;
  const std::string_view station = first.fields.Value("STATION_CALLSIGN");
  return !station.empty() ? station : std::string_view(first.stationCall, FieldLength(first.stationCall, sizeof first.stationCall));
}

// A contest known only from its file, found by one of its names (nullptr
// for none): each kind of mode named as the file names it, else by the
// name found; one layout for all.
CabRulesContest OwnContestOfRules(const ContestRules& rules, const RulesContestName* found, std::string_view ownCall) {
  CabRulesContest out;
  out.ownContest = true;
  const CabTemplate layout = RulesLayout(rules, ownCall);
  const RulesContestName* fallback = found != nullptr ? found : &rules.names.front();
  for (int k = 0; k < CabRulesContest::kKinds; ++k) {
    const Kind kind = static_cast<Kind>(k);
    const RulesContestName* name = found != nullptr && NameHasKind(rules, *found, kind) ? found : NameOfKind(rules, kind);
    out.names[k] = NameText(name != nullptr ? *name : *fallback);
    out.layouts[k] = layout;
  }
  out.namedKind = found != nullptr ? KindOfName(rules, *found) : CabRulesContest::kKinds;
  const std::vector<BandNumber>& bands = found != nullptr && !found->bands.empty() ? found->bands : rules.bands;
  if (bands.size() == 1) out.onlyBand = bands.front();
  return out;
}

// A contest no file knows, under the name its log gives it (letters,
// digits and '-', as Cabrillo names are written): the generic layout. false
// for a name of another shape.
bool UnknownContest(std::string_view name, CabRulesContest& out) {
  if (name.empty() || name.size() > 40) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  out.ownContest = true;
  for (int k = 0; k < CabRulesContest::kKinds; ++k) {
    out.names[k] = name;
    out.layouts[k] = CabGenericTemplate();
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// For one of the program's contests, the modes its tables have no name
// for (RTTY of CQ 160, the digital modes of CQ WW): the name its own file
// gives the kind of mode, else the files' name made as the tables make the
// others ("CQ-WW-" and "DIGI" or "RTTY"), and that contest's layout. false
// when the files name none. A log whose mode is open is named for a kind
// of mode most of its contacts have (digital: all of them), which is the
// first one's too, but for a few: only the first contact's kind is looked
// for, so that the logs of other modes read no rules.
bool OtherModesOfRules(ContestId contest, ModeNumber mode, const QsoRecord& first, std::string_view ownCall,
                       ConversionRules& rules, CabRulesContest& out) {
  const std::string cw = ContestName(contest, kCW, 1, NameStyle::kCabrillo);
  if (cw.empty()) return false;
  static constexpr ModeNumber kModeOfKind[CabRulesContest::kKinds] = {kCW, kSSB, kRTTY, kPKT};
  const std::string_view firstCode = CabModeCode(first);
  const Kind firstKind = firstCode == "RY"   ? CabRulesContest::kRtty
                         : firstCode == "DG" ? CabRulesContest::kDigital
                                             : CabRulesContest::kKinds;
  bool any = false;
  for (const Kind kind : {CabRulesContest::kRtty, CabRulesContest::kDigital}) {
    if ((mode != kNoMode ? CabRulesContest::KindOf(mode) : firstKind) != kind) continue;
    if (!ContestName(contest, kModeOfKind[kind], 1, NameStyle::kCabrillo).empty()) continue;
    const ContestRulesSet& set = rules.Get();
    NamedRules found;
    if (const ContestRules* own = set.FindByCode(kContests[contest].code))
      if (const RulesContestName* name = NameOfKind(*own, kind)) found = {own, name};
    if (found.contest == nullptr) {
      const std::string made = cw.substr(0, cw.rfind('-') + 1) + (kind == CabRulesContest::kRtty ? "RTTY" : "DIGI");
      found = RulesOfContestWord(set, made);
    }
    if (found.contest == nullptr || found.name == nullptr) continue;
    out.names[kind] = NameText(*found.name);
    // A name of another of the program's contests is written in its
    // layout; one known only from its file in the file's.
    const ContestId other = ContestOfRules(*found.contest);
    out.layouts[kind] = other != kNoContest ? CabTemplateFor(other, kModeOfKind[kind]) : RulesLayout(*found.contest, ownCall);
    any = true;
  }
  return any;
}

}  // namespace

void GiveContestRules(LogFile& output, LogHeader& header, const QsoRecord& first, std::string_view options,
                      ConversionRules& rules) {
  auto* cabrillo = dynamic_cast<Cab3File*>(&output);
  if (cabrillo == nullptr || !header.cabrilloTags.Empty()) return;
  const std::string_view ownCall = OwnCallOf(header, first);
  // A "-c" name of the files replaces the log's own contest.
  if (const std::string_view word = ContestWord(options); !word.empty() && !ContestWordIsCode(options)) {
    if (const NamedRules found = RulesOfContestWord(rules.Get(), word); found.contest != nullptr) {
      header.contest = kNoContest;
      header.mode = kNoMode;
      cabrillo->SetRulesContest(OwnContestOfRules(*found.contest, found.name, ownCall));
      return;
    }
  }
  if (header.contest == kNoContest) {
    std::string_view id = Trimmed(header.adifFields.Value("CONTEST_ID"));
    if (id.empty()) id = Trimmed(first.fields.Value("CONTEST_ID"));
    if (id.empty()) return;
    NamedRules found = rules.Get().FindByAdif(id);
    if (found.contest == nullptr) found = RulesOfContestWord(rules.Get(), id);
    CabRulesContest out;
    if (found.contest == nullptr) {
      if (UnknownContest(id, out)) cabrillo->SetRulesContest(std::move(out));
      return;
    }
    header.contest = ContestOfRules(*found.contest);
    if (header.contest == kNoContest) {
      cabrillo->SetRulesContest(OwnContestOfRules(*found.contest, found.name, ownCall));
      return;
    }
    if (header.mode == kNoMode && found.name != nullptr && found.name->modes.size() == 1)
      header.mode = ModeOfContestMode(found.name->modes.front());
  }
  if (header.contest > kContestCount) return;
  CabRulesContest out;
  if (OtherModesOfRules(header.contest, header.mode, first, ownCall, rules, out)) cabrillo->SetRulesContest(std::move(out));
}

}  // namespace tarvune
