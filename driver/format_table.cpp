/*
 * Turns a type number into a new format object through two constant tables, one for reading and
 * one for writing. Find walks the table it is given and calls the matching row's function, and the
 * caller owns the object that comes back. The tables are separate because a type can have
 * different classes for the two directions, or a class for one of them only: both Cabrillo types
 * are read by CabReader but written by CabFile and Cab3File, and dBase has no reading row.
 */
#include "driver/format_table.h"

#include <array>

#include "driver/format_selection.h"
#include "formats/adif/adx_file.h"
#include "formats/adif/adif_file.h"
#include "formats/text/arrl_file.h"
#include "formats/cabrillo/cab3_file.h"
#include "formats/cabrillo/cab_file.h"
#include "formats/cabrillo/cab_reader.h"
#include "formats/ct/ct8_file.h"
#include "formats/ct/ct9_file.h"
#include "formats/ct/ct_file.h"
#include "formats/table/db_file.h"
#include "formats/text/dxclus_file.h"
#include "formats/text/dxi_file.h"
#include "formats/ct/na_file.h"
#include "formats/table/sdf_file.h"
#include "formats/table/csv_file.h"
#include "formats/table/json_file.h"
#include "formats/tr/tr_file.h"
#include "formats/text/wrtc_file.h"

namespace tarvune {

namespace {

using Factory = std::unique_ptr<LogFile> (*)();

// One plain function for each class, so that a constant row can hold its address. T must derive
// from LogFile and be constructible without arguments.
template <class T>
std::unique_ptr<LogFile> Make() {
  return std::make_unique<T>();
}

struct Row {
  int type;
  Factory make;
  // Set in the output table alone, the one OutputFormatName searches. An output row without it
  // would put an empty name into the messages.
  std::string_view name = {};
};

// Input type -> reading class.
constexpr std::array kInputFormats{
    Row{kTypeCt, &Make<CtFile>},
    Row{kTypeCt8, &Make<Ct8File>},
    Row{kTypeCt9, &Make<Ct9File>},
    Row{kTypeTr, &Make<TrFile>},
    Row{kTypeNa, &Make<NaFile>},
    Row{kTypeWrtc, &Make<WrtcFile>},
    Row{kTypeDxi, &Make<DxiFile>},
    Row{kTypeNa9, &Make<Na9File>},
    Row{kTypeDxClus, &Make<DxClusFile>},
    Row{kTypeAdif, &Make<AdifFile>},
    Row{kTypeArrl, &Make<ArrlFile>},
    Row{kTypeCabrillo, &Make<CabReader>},
    Row{kTypeCabrillo3, &Make<CabReader>},
    Row{kTypeAdx, &Make<AdxFile>},
    Row{kTypeCsv, &Make<CsvFile>},
    Row{kTypeTsv, &Make<TsvFile>},
    Row{kTypeJson, &Make<JsonFile>},
};

// Output type -> writing class.
constexpr std::array kOutputFormats{
    Row{kTypeCt8, &Make<Ct8File>, "CT 8"},
    Row{kTypeTr, &Make<TrFile>, "TR listing"},
    Row{kTypeDbase, &Make<DbFile>, "dBase"},
    Row{kTypeSdf, &Make<SdfFile>, "SD"},
    Row{kTypeAdif, &Make<AdifFile>, "ADIF"},
    Row{kTypeArrl, &Make<ArrlFile>, "ARRL text log"},
    Row{kTypeCabrillo, &Make<CabFile>, "Cabrillo 2.0"},
    Row{kTypeCabrillo3, &Make<Cab3File>, "Cabrillo 3.0"},
    Row{kTypeAdx, &Make<AdxFile>, "ADX"},
    Row{kTypeCsv, &Make<CsvFile>, "CSV"},
    Row{kTypeTsv, &Make<TsvFile>, "TSV"},
    Row{kTypeJson, &Make<JsonFile>, "JSON"},
};

template <std::size_t N>
std::unique_ptr<LogFile> Find(const std::array<Row, N>& table, int type) {
  // The first match wins, so a second row for the same type would never be reached.
  for (const Row& row : table)
    if (row.type == type) return row.make();
  return nullptr;
}

}  // namespace

std::unique_ptr<LogFile> NewInputFormat(int type) { return Find(kInputFormats, type); }
std::unique_ptr<LogFile> NewOutputFormat(int type) { return Find(kOutputFormats, type); }

std::string_view OutputFormatName(int type) {
  for (const Row& row : kOutputFormats)
    if (row.type == type) return row.name;
  // A type with no writing row still gets words that fit into a message.
  return "the output";
}

}  // namespace tarvune
