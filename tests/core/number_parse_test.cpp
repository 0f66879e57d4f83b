#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/number_parse.h"
#include "core/unit_settings.h"

namespace {

// A counted string in a heap block of exactly its size, so that AddressSanitizer
// reports any read past the count.
class Counted {
public:
    explicit Counted(const std::string& text)
        : bytes_(new unsigned char[text.size() + 1])
    {
        bytes_[0] = static_cast<unsigned char>(text.size());
        std::memcpy(bytes_.get() + 1, text.data(), text.size());
    }
    const unsigned char* get() const { return bytes_.get(); }

private:
    std::unique_ptr<unsigned char[]> bytes_;
};

class NumberParse : public testing::Test {
protected:
    void SetUp() override { CurrentUnitSettings() = UnitSettings{}; }
    void TearDown() override { CurrentUnitSettings() = UnitSettings{}; }
};

TEST_F(NumberParse, StringToFixed)
{
    const struct {
        const char* text;
        Fixed value;
    } cases[] = {
        {"-0.5", -0x8000},
        {"1,5", 15 * 65536},               // "," groups digits when "." separates
        {"12.1234567", 12 * 65536 + 8087},  // six digits, then 1234/10000
        {"", 0},
        {"   ", 0},
        {"0", 0},
        {"-0", 0},
        {"  7 ", 7 * 65536},
        {"+2.25", 0x24000},
        {".5", 0x8000},
        {"-.25", -0x4000},
        {"3.", 3 * 65536},
        {" 2.50 pt. ", 0x28000},
        {"6\"", 6 * 65536},
        {"1,000.5", 1000 * 65536 + 0x8000},
        {"32767.99998", 0x7FFFFFF9},      // 9999 / 10000: the divisor stops at 10,000
        {"-32768", static_cast<Fixed>(0x80000000u)},
        {"0.00001", 0},
        {"00012", 12 * 65536},
    };
    for (const auto& c : cases) {
        Fixed out = 12345;
        EXPECT_EQ(StringToFixed(Counted(c.text).get(), &out), 0) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST_F(NumberParse, StringToReal)
{
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"-0.5", -0.5L}, {"1,5", 15.0L}, {"3.25 cm.", 3.25L}, {"", 0.0L},
        {"2147483647", 2147483647.0L}, {"0.1234567", 0.123456L}, {"-12.5", -12.5L},
    };
    for (const auto& c : cases) {
        long double out = 99;
        EXPECT_EQ(StringToReal(Counted(c.text).get(), &out), 0) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST_F(NumberParse, StringToExtended)
{
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"1.5e3", 1500.0L}, {"-2.5", -2.5L}, {"-0.5", -0.5L}, {"  -1.25E-2 ", -0.0125L},
        {"7d2", 700.0L}, {"123456789", 123456789.0L}, {"0000000000001", 1.0L},
        {".5", 0.5L}, {"1.25D+1", 12.5L}, {"", 0.0L}, {"1e-4951", 0.0L},
    };
    for (const auto& c : cases) {
        long double out = 99;
        EXPECT_EQ(StringToExtended(Counted(c.text).get(), &out), 0) << c.text;
        EXPECT_NEAR(static_cast<double>(out), static_cast<double>(c.value),
                    1e-15 * std::fabs(static_cast<double>(c.value)))
            << c.text;
    }
}

TEST_F(NumberParse, MalformedTextsAnswerAnError)
{
    const char* malformed[] = {
        "abc", "-", ".", "+", "--1", "-+1", "1.2.3", "5-", "12-3", "2 1/2", "1 2",
        "$5", "x1", ",5", "1,,5", "1.5-", "1e5", "1.5 7", "\"6", "e5",
    };
    for (const char* text : malformed) {
        Fixed f = 77;
        long double r = 77;
        EXPECT_EQ(StringToFixed(Counted(text).get(), &f), kBadNumberText) << text;
        EXPECT_EQ(f, 0) << text;
        EXPECT_EQ(StringToReal(Counted(text).get(), &r), kBadNumberText) << text;
        EXPECT_EQ(r, 0.0L) << text;
    }
    const char* outOfRange[] = {"40000", "32768", "-32768.5", "99999999999999999999"};
    for (const char* text : outOfRange) {
        Fixed f = 77;
        EXPECT_EQ(StringToFixed(Counted(text).get(), &f), kBadNumberText) << text;
        EXPECT_EQ(f, 0) << text;
    }
    long double r = 0;
    EXPECT_EQ(StringToReal(Counted("2147483648").get(), &r), kBadNumberText);
    EXPECT_EQ(StringToReal(Counted("40000.5").get(), &r), 0);

    const char* badExtended[] = {
        "abc", "-", "1e", "1e+", "1.5e3x7", "1e12345", "1e9999", "1234567890", "1,5", "--2",
        "1.2.3", "e5", "5-",
    };
    for (const char* text : badExtended) {
        long double x = 77;
        EXPECT_EQ(StringToExtended(Counted(text).get(), &x), kBadNumberText) << text;
        EXPECT_EQ(x, 0.0L) << text;
    }
    Fixed f = 0;
    EXPECT_EQ(StringToFixed(nullptr, &f), kBadNumberText);
    EXPECT_EQ(StringToFixed(Counted("1").get(), nullptr), kBadNumberText);
}

TEST_F(NumberParse, ReadsNothingPastTheCount)
{
    // The count says one character; the digits after it are not part of the text.
    const unsigned char text[] = {1, '5', '7', '.', '5'};
    Fixed f = 0;
    EXPECT_EQ(StringToFixed(text, &f), 0);
    EXPECT_EQ(f, 5 * 65536);
    long double x = 0;
    const unsigned char exponent[] = {2, '5', 'e', '3'};
    EXPECT_EQ(StringToExtended(exponent, &x), kBadNumberText);  // "5e" alone
    // A 255-character text needs no byte beyond it (no NUL is added in place).
    std::string longText(254, ' ');
    longText += '9';
    EXPECT_EQ(StringToExtended(Counted(longText).get(), &x), 0);
    EXPECT_EQ(x, 9.0L);
    EXPECT_EQ(StringToFixed(Counted(longText).get(), &f), 0);
    EXPECT_EQ(f, 9 * 65536);
}

TEST_F(NumberParse, CommaAsDecimalSeparator)
{
    CurrentUnitSettings().decimalSeparator = ',';
    Fixed f = 0;
    EXPECT_EQ(StringToFixed(Counted("1,5").get(), &f), 0);
    EXPECT_EQ(f, 0x18000);
    EXPECT_EQ(StringToFixed(Counted("1.000,25").get(), &f), 0);
    EXPECT_EQ(f, 1000 * 65536 + 0x4000);
    long double x = 0;
    EXPECT_EQ(StringToExtended(Counted("2,5e1").get(), &x), 0);
    EXPECT_EQ(x, 25.0L);
}

TEST_F(NumberParse, RandomTextsStayInsideTheirBytesAndAgree)
{
    // Texts drawn from the characters the grammar cares about, in blocks of
    // exactly their size: no parser reads past them, and whenever the Fixed
    // parse succeeds the real parse gives the same number (the Fixed parse keeps
    // four fraction digits).
    const char alphabet[] = "0123456789.,-+ eEdD\"'x";
    uint32_t seed = 4711;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        size_t length = (seed >> 16) % 12;
        std::string text;
        for (size_t k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        Counted counted(text);
        Fixed f = 0;
        long double real = 0;
        long double extended = 0;
        int16_t fixedResult = StringToFixed(counted.get(), &f);
        int16_t realResult = StringToReal(counted.get(), &real);
        StringToExtended(counted.get(), &extended);
        if (fixedResult == 0) {
            ASSERT_EQ(realResult, 0) << text;
            ASSERT_NEAR(static_cast<double>(real), f / 65536.0, 1e-4 + 1.0 / 65536) << text;
        }
    }
}

} // namespace
