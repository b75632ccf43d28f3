// An NB3 session ended by an interrupt keeps the log of every command it finished.
#include <gtest/gtest.h>
#include <signal.h>

#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {
namespace {

TEST(ConsoleInterrupt, LogKeepsTheFinishedCommands) {
    Scratch dir;
    Console nb(dir);
    ASSERT_EQ(nb("log start filename (session.log)"), "OK");
    ASSERT_EQ(nb("create Data alias d inputs 1 outputs 1 rows 4 labels off"), "OK");
    ASSERT_EQ(nb("query aliasexists d"), "Result: true");
    nb.Interrupt(SIGINT);
    EXPECT_EQ(dir.Read("session.log"),
              "create Data alias d inputs 1 outputs 1 rows 4 labels off\nquery aliasexists d\n#Result: true\n");
}

} // namespace
} // namespace nimbrel::integration
