// Reads a dBase table the program wrote with dbfread, a dBase reader of its
// own (Debian's python3-dbfread, run by /usr/bin/python3 through
// tests/dbf_read.py).
//
//   DbfreadAvailableOrSkip();
//   DbfTable t = DbfRead(dir / "out.dbf");
//   EXPECT_EQ(t.records.size(), 25u) << t.error;
//
// Without dbfread the tests that need it skip; under CI=true they fail.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_util.h"

struct DbfTable {
  bool ran = false;    // dbfread read the whole table
  std::string error;   // else what it said
  std::vector<std::string> fields;                // field names, in table order
  std::vector<std::vector<std::string>> records;  // values as text (dates YYYY-MM-DD, empty numbers "-")

  // The value of a field of record i, empty when there is no such field.
  std::string Value(std::size_t i, const std::string& field) const;
};

bool DbfreadAvailable();
DbfTable DbfRead(const std::string& path);

#define DbfreadAvailableOrSkip() TESTUTIL_READER_OR_SKIP(DbfreadAvailable(), "dbfread (python3-dbfread for /usr/bin/python3)")
