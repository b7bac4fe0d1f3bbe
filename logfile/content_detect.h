// Finding a log's input format from its first bytes, whatever its name.
//
// Every reader's shape is tested on the first bytes (kDetectSpan of them).
// The shapes are of two strengths:
// - signatures no other format has by chance: a Cabrillo START-OF-LOG line,
//   an XML document whose first element is ADX, a JSON object whose first
//   key is HEADER or RECORDS, a CSV or TSV heading of ADIF field names
//   (CALL or QSO_DATE among them), ADIF tags, the version text of the CT 8 and 9 logs at byte 32, the TR
//   listing's column heading;
// - layouts that a few bytes in fixed places decide, where a log of another
//   format could match by chance: the earlier CT log's "UTC" at byte 184,
//   the NA logs' first byte with a contest or category code in range, the
//   WRTC, DX-cluster, DXI and ARRL lines.
// A signature decides. Else the name's extension keeps the rule it has
// always had (a ".dat" file is looked at as a TR, DX-cluster or DXI log, a
// ".bin" file is a CT log...), so that every log named as its program names
// it is read as before, and one that is broken is refused by its own
// reader, which says what it found. A name without a rule of its own
// (".txt", none) leaves it to the layouts, tried in a fixed order. The text shapes are
// tested after a UTF-8 byte order mark and blank lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvune {

// How many first bytes detection looks at.
inline constexpr std::size_t kDetectSpan = 1024;

// The input type (FormatType) for a file whose first bytes are given (at
// most kDetectSpan; fewer for a short file) and whose name has the given
// extension (empty: none). No bytes at all (an empty, missing or unreadable
// file): the type the extension alone names, as a name was always typed.
int DetectInputType(std::string_view bytes, std::string_view extension);

// The input type the extension alone names for a file without bytes (adi,
// adif, adx, bin, cab, cabrillo, cbr, csv, json, tsv); 0 for the others.
int InputTypeOfExtension(std::string_view extension);

// The output type an extension word names (bin, dbf, dat, sdf, log, adi,
// adif, adx, cab, cbr, cabrillo, csv, json, tsv, ignoring case); 0 for any
// other.
int OutputTypeOfExtension(std::string_view extension);

// Where the first line holding anything starts: after a UTF-8 byte order
// mark and the lines of only blanks, tabs and CRs.
std::size_t TextStart(std::string_view bytes);

}  // namespace tarvune
