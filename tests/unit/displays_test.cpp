// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"
#include "timer/procedures.h"

namespace zorabo {
namespace {

using testing::ProgramFixture;

// Compares as code page 932 bytes: the colons between the full-width fields stay half-width.
Cp932 cp932(const char* utf8) {
    return *toCp932(utf8);
}

class Displays : public ProgramFixture {};

TEST_F(Displays, ElapsedTimeAsFullWidthHoursMinutesSeconds) {
    const struct {
        Integer seconds;
        const char* text;
    } cases[] = {
        {0, "００:００:００"},     {59, "００:００:５９"},   {60, "００:０１:００"},
        {61, "００:０１:０１"},    {3599, "００:５９:５９"}, {3600, "０１:００:００"},
        {32767, "０９:０６:０７"},
    };
    for (const auto& c : cases) {
        HIYOZI_KTIME(p, c.seconds);
        EXPECT_EQ(rt.text(p.KTIMEOBJ), cp932(c.text)) << c.seconds;
    }
}

TEST_F(Displays, TimeNeededByRemainingSeconds) {
    // One page of r seconds: the plan is exactly the remaining time.
    const struct {
        int remaining;
        const char* text;
    } cases[] = {
        {-5, "00:00"},   {0, "00:00"},    {29, "00:00"},    {30, "00:01"},
        {89, "00:01"},   {90, "00:02"},   {3569, "00:59"},  {3570, "01:00"},
        {3600, "01:00"}, {7170, "02:00"}, {30000, "08:20"}, {30001, "00:00"},
    };
    p.STPAGE = 1;
    p.ENDPAGE = 2;  // two pages
    for (const auto& c : cases) {
        p.INTSEC = 15001;
        const Integer elapsed = static_cast<Integer>(2 * 15001 - c.remaining);
        HIYOZI_STIME(p, elapsed);
        EXPECT_EQ(shown(p.STIMEOBJ), c.text) << c.remaining;
    }
}

TEST_F(Displays, TimeNeededForPlans) {
    const struct {
        Integer start, end, interval, elapsed;
        const char* text;
    } cases[] = {
        {12, 240, 10, 0, "00:38"},  // 229 pages of 10 s
        {12, 240, 11, 0, "00:42"},  // 2519 s
        {12, 12, 10, 0, "00:00"},   // end page not beyond the start page
        {12, 5, 10, 0, "00:00"},
        {1, 1000, 31, 0, "00:00"},           // more than 30000 s planned
        {1, 1000, 31, 999, "00:00"},         // 30001 s still to go
        {1, 1000, 31, 1010, "08:20"},        // 31000 - 1010 = 29990 s
        {-32768, 32767, 32767, 0, "00:00"},  // far beyond 16 bits: no overflow
    };
    for (const auto& c : cases) {
        p.STPAGE = c.start;
        p.ENDPAGE = c.end;
        p.INTSEC = c.interval;
        HIYOZI_STIME(p, c.elapsed);
        EXPECT_EQ(shown(p.STIMEOBJ), c.text) << c.start << ".." << c.end << " @" << c.interval;
    }
}

TEST_F(Displays, PageInFullWidthDigits) {
    const struct {
        Integer page;
        const char* text;
    } cases[] = {{1, "１"}, {12, "１２"}, {240, "２４０"}, {32767, "３２７６７"}, {-3, "－３"}};
    for (const auto& c : cases) {
        HIYOZI_DPAGE(p, c.page);
        EXPECT_EQ(rt.text(p.DPAGEOBJ), cp932(c.text)) << c.page;
    }
}

TEST_F(Displays, StartUpFillsThemFromTheFormDefaults) {
    EXPECT_EQ(rt.text(p.KTIMEOBJ), cp932("００:００:００"));
    EXPECT_EQ(shown(p.DPAGEOBJ), "１２");
    EXPECT_EQ(shown(p.STIMEOBJ), "00:38");
}

}  // namespace
}  // namespace zorabo
