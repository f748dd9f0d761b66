#include "league/ftn_address.h"

#include <gtest/gtest.h>

namespace nox {
namespace {

struct AddressCase {
  const char* text;
  std::optional<FtnAddress> expected;
};

class AddressParse : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressParse, ReadsOnlyWholeAddresses) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(parseFtnAddress(c.text), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AddressParse,
    ::testing::Values(AddressCase{"2:250/1", FtnAddress{2, 250, 1, 0}},
                      AddressCase{"1:100/0", FtnAddress{1, 100, 0, 0}},
                      AddressCase{"2:250/1.7", FtnAddress{2, 250, 1, 7}},
                      AddressCase{"2:250/1@fidonet", FtnAddress{2, 250, 1, 0}},
                      AddressCase{"32767:32767/32767.32767",
                                  FtnAddress{32767, 32767, 32767, 32767}},
                      AddressCase{"250/1", std::nullopt}, AddressCase{"2:250", std::nullopt},
                      AddressCase{"0:250/1", std::nullopt}, AddressCase{"2:0/1", std::nullopt},
                      AddressCase{"2:250/-1", std::nullopt}, AddressCase{"2:250/1.", std::nullopt},
                      AddressCase{"2:250/1 ", std::nullopt}, AddressCase{"2:32768/1", std::nullopt},
                      AddressCase{"2:250/99999999999", std::nullopt},
                      AddressCase{"2/250:1", std::nullopt}, AddressCase{"", std::nullopt}));

TEST(AddressText, GivesThePointOnlyWhenThereIsOne) {
  EXPECT_EQ(ftnAddressText({2, 250, 1, 0}), "2:250/1");
  EXPECT_EQ(ftnAddressText({2, 250, 1, 3}), "2:250/1.3");
}

TEST(Outbound, NamesFilesAsBinkleyStyleMailersLookForThem) {
  const std::filesystem::path base = "/ftn/outb";
  EXPECT_EQ(outboundFor(base, 2, {2, 5020, 52, 0}), "/ftn/outb");
  EXPECT_EQ(outboundFor(base, 2, {1, 100, 1, 0}), "/ftn/outb.001");
  EXPECT_EQ(outboundFor(base, 2, {255, 1, 1, 0}), "/ftn/outb.0ff");
  EXPECT_EQ(flowFile(base, {2, 5020, 52, 0}), "/ftn/outb/139c0034.flo");
  EXPECT_EQ(busyFlag(base, {2, 5020, 52, 0}), "/ftn/outb/139c0034.bsy");
  EXPECT_EQ(flowFile(base, {2, 5020, 52, 10}), "/ftn/outb/139c0034.pnt/0000000a.flo");
  EXPECT_EQ(busyFlag(base, {2, 5020, 52, 10}), "/ftn/outb/139c0034.pnt/0000000a.bsy");
}

}  // namespace
}  // namespace nox
