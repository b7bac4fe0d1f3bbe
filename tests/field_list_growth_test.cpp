// FieldList's text grows by exactly what each field adds, past every
// growth of its buffer, and a value taken from the list itself (Set) is
// copied whole.

#include <gtest/gtest.h>

#include <string>

#include "logfile/field_list.h"
#include "logfile/field_report.h"

using tarvune::FieldList;

TEST(FieldListGrowth, TextGrowsByWhatIsAdded) {
  FieldList list;
  std::size_t expected = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "NAME" + std::to_string(i);
    const std::string value(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26));
    const std::string type = i % 3 == 0 ? "S" : "";
    list.Add(name, value, type);
    expected += name.size() + value.size() + type.size();
    ASSERT_EQ(list.TextSize(), expected) << i;
  }
  for (int i = 0; i < 2000; i += 97) {
    const FieldList::Field f = list.At(static_cast<std::size_t>(i));
    EXPECT_EQ(f.name, "NAME" + std::to_string(i));
    EXPECT_EQ(f.value, std::string(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26)));
    EXPECT_EQ(f.type, i % 3 == 0 ? "S" : "");
  }
  // A long value, and a value of the list's own text set under another name.
  const std::string big(100000, 'x');
  list.Add("BIG", big);
  list.Set("NAME1", list.Value("BIG"));
  EXPECT_EQ(list.Value("NAME1"), big);
  EXPECT_EQ(list.Value("BIG"), big);
}

// A reader's order number stands for its records' names: any field added
// or removed forgets it, a new value under a name the list has keeps it,
// and the names' comparison of the loss report knows a record that came
// with a number by that number alone (the same names under another number,
// or under none, are laid out again), a record without one by its names.
TEST(FieldListOrder, ChangesForgetTheNumberAndNameOrderTrustsItOnlyWhenEqual) {
  FieldList a;
  a.Add("CALL", "W1AW");
  a.Add("BAND", "20m");
  const uint64_t order = FieldList::NewOrder();
  EXPECT_NE(order, 0u);
  EXPECT_NE(FieldList::NewOrder(), order);
  a.SetOrder(order);
  FieldList copy = a;
  EXPECT_EQ(copy.Order(), order);
  copy.Set("BAND", "40m");
  EXPECT_EQ(copy.Order(), order);
  copy.Add("MODE", "CW");
  EXPECT_EQ(copy.Order(), 0u);
  copy = a;
  copy.Remove("NOTES");
  EXPECT_EQ(copy.Order(), order);
  copy.Remove("BAND");
  EXPECT_EQ(copy.Order(), 0u);
  copy = a;
  copy.Clear();
  EXPECT_EQ(copy.Order(), 0u);

  tarvune::NameOrder names;
  names.Remember(a);
  FieldList other;  // other names
  other.Add("CALL", "K1ABC");
  other.Add("MODE", "CW");
  EXPECT_FALSE(names.Same(other));
  other.SetOrder(FieldList::NewOrder());  // a number of its own
  EXPECT_FALSE(names.Same(other));
  FieldList same;
  same.Add("CALL", "K1ABC");
  same.Add("BAND", "15m");
  EXPECT_FALSE(names.Same(same));  // the same names without the number: laid out again
  same.SetOrder(FieldList::NewOrder());
  EXPECT_FALSE(names.Same(same));  // or under another number
  same.SetOrder(order);
  EXPECT_TRUE(names.Same(same));
  // Remembered without a number: the names themselves.
  FieldList unnumbered = a;
  unnumbered.Add("MODE", "CW");
  unnumbered.Remove("MODE");
  ASSERT_EQ(unnumbered.Order(), 0u);
  names.Remember(unnumbered);
  EXPECT_TRUE(names.Same(same));
  EXPECT_TRUE(names.Same(a));
  EXPECT_FALSE(names.Same(other));
  same.SetOrder(0);
  EXPECT_TRUE(names.Same(same));
}
