/*
 * Checks the registry that maps aliases to shared objects of various kinds, first directly and
 * then through the interpreter's text commands. The direct tests cover lookup in any letter case,
 * name order, ownership and typed access. The command tests put dummy objects into an interpreter,
 * run one line at a time, and compare the return code and the text it leaves behind. The code is
 * -1 with an error text, 1 with a result text, or 0 when there is no text to fetch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interp/core/TInterpreter.h"
#include "interp/core/TObjectRegistry.h"

using namespace nimbrel;

namespace {

// Counts its destructions, to see what removing a node deletes.
struct Tracked {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() { ++*deaths; }
    // Points at a counter owned by the test, which must outlive the object. The tests declare the
    // counter before the registry, and locals die in reverse order, so the registry's destructor
    // can still count.
    int* deaths;
};

// Stands for a trainer: it borrows its network.
struct Borrower {
    // Weak, so it does not keep the target alive, and expired() tells whether the target is gone.
    std::weak_ptr<Tracked> target;
};

TEST(InterpRegistry, KeepsNamesInCaseInsensitiveOrder) {
    TObjectRegistry reg;
    for (const char* name : {"b", "A", "c"}) reg.Register(name, std::make_shared<int>(0), TYPE_DATA);
    EXPECT_EQ(reg.Names(), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_TRUE(reg.Seek("B"));
    EXPECT_TRUE(reg.Seek("a"));
    EXPECT_FALSE(reg.Seek("d"));
    ASSERT_NE(reg.Find("C"), nullptr);
    EXPECT_EQ(reg.Find("C")->Name(), "c"); // the alias as registered
    EXPECT_EQ(reg.Find("d"), nullptr);
    EXPECT_EQ(reg.Count(), 3);

    // Letters order as their upper-case codes: '[' (91) sorts before '_' (95).
    TObjectRegistry other;
    // Upper-cased, the second characters are '_', 'E', '[', 'L' and '1'. Among the names starting
    // with A this gives '1' (49), 'L' (76), '[' (91), '_' (95). Lower-casing would put 'l' (108)
    // after both signs and move "alpha" behind "a_b".
    for (const char* name : {"a_b", "Zeta", "A[B", "alpha", "A1"})
        other.Register(name, std::make_shared<int>(0), TYPE_MLP);
    EXPECT_EQ(other.Names(), (std::vector<std::string>{"A1", "alpha", "A[B", "a_b", "Zeta"}));
}

TEST(InterpRegistry, RemoveAndClearDeleteTheObjects) {
    int deaths = 0;
    TObjectRegistry reg;
    // The registry gets the only reference to each object, so the counter moves as soon as a node
    // lets go of it.
    reg.Register("x", std::make_shared<Tracked>(&deaths), TYPE_DATA);
    reg.Register("y", std::make_shared<Tracked>(&deaths), TYPE_NERIX);
    reg.Register("z", std::make_shared<Tracked>(&deaths), TYPE_MLP);
    // Removing an unknown name is harmless: no exception, and no other object is touched.
    reg.Remove("nothing");
    EXPECT_EQ(deaths, 0);
    reg.Remove("X");
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(reg.Seek("x"));
    EXPECT_EQ(reg.Names(), (std::vector<std::string>{"y", "z"}));
    reg.Clear();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(reg.Count(), 0);
    reg.Clear(); // empty: nothing happens

    {
        // The registry's destructor must release what is still registered, which takes the count
        // from 3 to 4 without a Clear.
        TObjectRegistry scoped;
        scoped.Register("w", std::make_shared<Tracked>(&deaths), TYPE_DATA);
    }
    EXPECT_EQ(deaths, 4);
}

TEST(InterpRegistry, DestroyingABorrowedObjectNeverCascades) {
    int deaths = 0;
    TObjectRegistry reg;
    auto net = std::make_shared<Tracked>(&deaths);
    reg.Register("net", net, TYPE_MLP);
    reg.Register("trainer", std::make_shared<Borrower>(Borrower{net}), TYPE_BP);
    // Drops the test's own reference. Without this the object would survive Remove and the count
    // would stay 0.
    net.reset();
    reg.Remove("net");
    EXPECT_EQ(deaths, 1);
    // Stops the test here if the trainer went with its network, since the next line dereferences
    // the node.
    ASSERT_TRUE(reg.Seek("trainer"));
    EXPECT_TRUE(reg.Find("trainer")->Get<Borrower>()->target.expired());
}

TEST(InterpRegistry, TypedAccessGivesTheStoredObject) {
    TObjectRegistry reg;
    auto value = std::make_shared<std::string>("payload");
    reg.Register("s", value, TYPE_FUZZYRULES);
    TRegistryNode* node = reg.Find("S");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetType(), TYPE_FUZZYRULES);
    EXPECT_TRUE(node->Holds<std::string>());
    EXPECT_FALSE(node->Holds<int>());
    // Comparing shared pointers compares addresses, so this proves the same object comes back and
    // not an equal copy.
    EXPECT_EQ(node->Get<std::string>(), value);
    // Asking for another type than the one stored is refused, never a bad cast.
    EXPECT_THROW(node->Get<int>(), TInternalError);
    // A name registered twice is an internal fault, not a silent replacement.
    EXPECT_THROW(reg.Register("S", std::make_shared<int>(1), TYPE_DATA), TInternalError);
    // The refused registration must leave the first object in place.
    EXPECT_EQ(reg.Find("s")->Get<std::string>(), value);
}

TEST(InterpRegistry, ClassOfTexts) {
    const char* expected[] = {"Data", "Nerix", "NerixBP", "NerixLWF", "NerixGA", "MLP", "Kohonen",
                              "BP", "MLPGA", "DataStats", "KohonenTrainer", "NerixLabels", "FuzzyRules"};
    // Kinds run from 1 to 13, so kind 8 reads expected[7], "BP". The numbers just outside, 0 and
    // 14, give an empty text and not a null pointer.
    for (int kind = TYPE_DATA; kind <= TYPE_FUZZYRULES; ++kind)
        EXPECT_STREQ(ClassOfText(kind), expected[kind - 1]) << kind;
    EXPECT_STREQ(ClassOfText(0), "");
    EXPECT_STREQ(ClassOfText(14), "");
}

// ---- The commands on aliases of any kind ----

class InterpRegistryCommands : public ::testing::Test {
protected:
    // Plain stand-ins; these commands never look inside the objects.
    void Add(const char* alias, int32_t kind) { interp.Register(alias, std::make_shared<int>(kind), kind); }

    // The null check comes before the comparison because a null pointer must not be compared with
    // a std::string. A failed ASSERT leaves only this helper; the calling test goes on.
    void ExpectError(const std::string& line, const std::string& text) {
        EXPECT_EQ(interp.ExecuteCommand(line), -1) << line;
        ASSERT_NE(interp.GetErrorString(), nullptr) << line;
        EXPECT_EQ(interp.GetErrorString(), text) << line;
    }
    void ExpectResult(const std::string& line, const std::string& text) {
        EXPECT_EQ(interp.ExecuteCommand(line), 1) << line;
        ASSERT_NE(interp.GetResultString(), nullptr) << line;
        EXPECT_EQ(interp.GetResultString(), text) << line;
    }

    // GoogleTest builds a new fixture for each test, so aliases and result texts never carry over
    // from one test to another.
    TInterpreter interp;
};

TEST_F(InterpRegistryCommands, Destroy) {
    Add("d", TYPE_DATA);
    ExpectError("destroy x", "x does not exist");
    // A reserved word gets no message of its own here, unlike in copy and classof. With no alias
    // at all, the empty name is looked up, hence the text that begins with a blank.
    ExpectError("destroy create", "create does not exist");
    ExpectError("destroy", " does not exist");
    EXPECT_EQ(interp.ExecuteCommand("  DESTROY   D  "), 0);
    EXPECT_FALSE(interp.Seek("d"));
    ExpectError("destroy d", "d does not exist");
}

TEST_F(InterpRegistryCommands, Purge) {
    EXPECT_EQ(interp.ExecuteCommand("purge"), 0);
    Add("a", TYPE_DATA);
    Add("b", TYPE_BP);
    EXPECT_EQ(interp.ExecuteCommand("Purge"), 0);
    EXPECT_EQ(interp.Count(), 0);
}

TEST_F(InterpRegistryCommands, CopyChecksInOrder) {
    Add("d", TYPE_DATA);
    Add("e", TYPE_DATA);
    Add("t", TYPE_BP);
    struct Case { const char* line; const char* text; };
    // Each line passes the checks that earlier lines fail, which fixes their order: source tag,
    // reserved source, source exists, kind can be copied, destination tag, reserved destination,
    // destination free. Messages repeat the alias as typed, so "E" is reported although "e" is
    // registered.
    const Case cases[] = {
        {"copy", "tag source not found"},
        {"copy destination x", "tag source not found"},
        {"copy source data destination x", "data is a reserved word"},
        {"copy source zz destination x", "zz does not exist"},
        {"copy source t destination x", "cannot copy this type of object"},
        {"copy source d", "tag destination not found"},
        {"copy source d destination MAP", "MAP is a reserved word"},
        {"copy source d destination E", "E already exists"},
    };
    for (const Case& c : cases) ExpectError(c.line, c.text);
    for (int32_t kind : {TYPE_NERIXBP, TYPE_NERIXLWF, TYPE_NERIXGA, TYPE_KOHONEN, TYPE_MLPGA, TYPE_DATASTATS,
                         TYPE_KOHONENTRAINER, TYPE_NERIXLABELS, TYPE_FUZZYRULES}) {
        // Frees the alias for the next kind, since registering a taken name throws. In the first
        // round there is no "k" and the call does nothing.
        interp.Remove("k");
        Add("k", kind);
        ExpectError("copy source k destination fresh", "cannot copy this type of object");
    }
    // d, e, t and the last k: no refused copy left a "fresh" behind.
    EXPECT_EQ(interp.Count(), 4);
}

TEST_F(InterpRegistryCommands, AliasExists) {
    Add("b", TYPE_DATA);
    ExpectResult("query aliasexists B", "true");
    ExpectResult("query aliasexists d", "false");
    ExpectResult("query aliasexists", "false");
    ExpectError("query aliasexists Data", "Data is a reserved word");
    // The question word is matched in any case, but its argument is found as a tag.
    ExpectError("query AliasExists b", "cannot get argument");
    ExpectError("query aliasexists " + std::string(81, 'a'),
                "value of tag aliasexists is longer than 80 characters");
}

TEST_F(InterpRegistryCommands, ClassOfEveryKind) {
    for (int32_t kind = TYPE_DATA; kind <= TYPE_FUZZYRULES; ++kind) {
        std::string alias = "obj" + std::to_string(kind);
        Add(alias.c_str(), kind);
        ExpectResult("query classof " + alias, ClassOfText(kind));
    }
    // The question in capitals still finds its argument here, unlike aliasexists above.
    ExpectResult("query CLASSOF obj8", "BP");
    ExpectError("query classof nobody", "nobody does not exist");
    // The reserved word check comes before the lookup. An empty name is not reserved, so the next
    // line gets the "does not exist" message.
    ExpectError("query classof rows", "rows is a reserved word");
    ExpectError("query classof", " does not exist");
}

TEST_F(InterpRegistryCommands, KohonenTrainerClassShowsNoStaleText) {
    Add("k", TYPE_KOHONENTRAINER);
    // Leaves "true" as the result text, which the classof answer must replace completely.
    ExpectResult("query aliasexists k", "true");
    ExpectResult("query classof k", "KohonenTrainer");
}

TEST_F(InterpRegistryCommands, StructureOfObjectsWithoutStructure) {
    // Leaves "false" as the result text. The structureof queries below return 0 and must not write
    // a text, so the same "false" is still there after the loop.
    ExpectResult("query aliasexists x", "false");
    for (int32_t kind : {TYPE_NERIXBP, TYPE_NERIXLWF, TYPE_NERIXGA, TYPE_BP, TYPE_MLPGA, TYPE_DATASTATS,
                         TYPE_KOHONENTRAINER, TYPE_NERIXLABELS, TYPE_FUZZYRULES}) {
        std::string alias = "t" + std::to_string(kind);
        Add(alias.c_str(), kind);
        EXPECT_EQ(interp.ExecuteCommand("query structureof " + alias), 0) << kind;
    }
    EXPECT_STREQ(interp.GetResultString(), "false"); // no result text set
    ExpectError("query structureof nobody", "nobody does not exist");
    ExpectError("query STRUCTUREOF hidden", "hidden is a reserved word");
}

TEST_F(InterpRegistryCommands, UnknownQuestion) {
    ExpectError("query", "unknown query");
    ExpectError("query whatever x", "unknown query");
}

} // namespace
