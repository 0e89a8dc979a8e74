// The main of the window test programs: GoogleTest's own, with the check that no test
// leaves windows, a quit request, other standard handles or a console to the next.
#include <gtest/gtest.h>

#include "app_test_support.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new tw::app::test::LeftoverCheck);
    return RUN_ALL_TESTS();
}
