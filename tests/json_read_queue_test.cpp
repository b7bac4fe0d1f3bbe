// The JSON reader parses a buffer at a time and keeps the records completed
// in a small queue until they are delivered: logs of every size from one
// record to several buffers' worth give each record once, in order, whether
// the queue ends with the record delivered last or with one being filled.
#include <gtest/gtest.h>

#include <string>

#include "formats/table/json_file.h"
#include "test_util.h"

using namespace tarvune;

TEST(JsonReadQueue, LogsOfEverySizeGiveEachRecordOnceInOrder) {
  testutil::TempDir dir;
  for (int n : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 63, 64, 65, 1000, 5000}) {
    std::string log = "{\"HEADER\": {\"ADIF_VER\": \"3.1.4\"}, \"RECORDS\": [";
    for (int i = 0; i < n; ++i)
      log += std::string(i == 0 ? "" : ",\n") + "{\"CALL\": \"K" + std::to_string(i) +
             "A\", \"QSO_DATE\": \"20240210\", \"TIME_ON\": \"1200\", \"BAND\": \"20m\", \"MODE\": \"CW\"}";
    log += "]}\n";
    const std::string path = dir / ("log" + std::to_string(n) + ".json");
    testutil::WriteFile(path, log);
    JsonFile in;
    ASSERT_EQ(in.Open(path.c_str(), kInputMode), 1) << n;
    QsoRecord q;
    int read = 0;
    while (in.ReadQso(q) == 1) {
      EXPECT_EQ(q.fields.Value("CALL"), "K" + std::to_string(read) + "A") << n;
      ++read;
    }
    EXPECT_TRUE(in.AtEnd()) << n << ": " << in.problem.Line(path);
    EXPECT_EQ(read, n);
    in.Close();
  }
}
