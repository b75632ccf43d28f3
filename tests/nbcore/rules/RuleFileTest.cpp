/*
 * Takes rule sets and MF lists through their text form in both directions: in-memory samples are
 * written and compared with a stored file, and that file or hand-written text is read back and
 * compared as trees. The helpers at the top turn a string into a rule set, put rule text into an
 * otherwise valid file, or swap one piece of a good file for a bad one. The refusal tests start
 * from such a good text or set, spoil one thing and compare the error's texts exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "nbcore/filehandler/FileTools.h"
#include "nbcore/rules/TFuzzyMFFiler.h"
#include "nbcore/rules/TRuleFile.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/rules/RuleTestUtil.h"

using namespace nimbrel;
using namespace nimbrel::testing_rules;

namespace {

// A fault in the text leaves as an exception, so a returned set comes from text the reader
// accepted. Tests that expect a refusal discard the result.
std::unique_ptr<TFuzzyRuleSet> Load(const std::string& text) {
    std::istringstream in(text);
    return TRuleFile().LoadRules(in);
}

// A complete file over the sample variables whose rule list holds ruleText.
std::string FileWithRules(const std::string& ruleText) {
    // The sample rules are swapped for an empty list of the same name. The writer then supplies
    // valid headers and MF lists, and no sample rule can mask an error in ruleText.
    auto set = SampleRuleSet();
    set->rules = std::make_unique<TRuleList>("RENet");
    std::string text = TRuleFile().RulesText(*set);
    // The rule text has to go in before the closing tag. If the writer no longer produced that
    // tag, find would give npos and the second substr would throw std::out_of_range.
    const size_t at = text.find("[~RuleList]");
    return text.substr(0, at) + ruleText + "\n" + text.substr(at);
}

// Changes the first occurrence only, so the piece given must be unique or come first. A piece that
// is not there fails the test and leaves the text as it was, so a case cannot quietly run on
// unspoiled input.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Parses one antecedent without a file around it. LoadExpression reads on to the word that ends
// the expression and hands it back through p: "<Temp is Hot> then" gives the tree "Temp.Hot" and
// the pending word "then". A null result becomes "none".
std::string ParseToText(const std::string& text, std::string* pending = nullptr) {
    auto inputs = SampleInputs();
    std::istringstream in(text);
    std::string p;
    auto e = TRuleFile().LoadExpression(p, 1, 1, in, *inputs);
    if (pending) *pending = p;
    return e ? Show(*e, *inputs) : "none";
}

std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

} // namespace

TEST(RuleFile, WritesTheSampleByteForByte) {
    // The stored file is read in binary mode, so blanks and line ends count as well. A wanted
    // change of the written format means changing rules.rul too.
    EXPECT_EQ(TRuleFile().RulesText(*SampleRuleSet()), ReadAll(DataPath("rules.rul")));
}

TEST(RuleFile, ReadsTheSampleBackAndWritesTheSameBytes) {
    const std::string golden = ReadAll(DataPath("rules.rul"));
    auto set = Load(golden);
    // This must stop the test on failure, as the checks below dereference all three parts.
    ASSERT_TRUE(set->inputs && set->outputs && set->rules);
    EXPECT_EQ(set->rules->GetName(), "RENet");
    EXPECT_EQ(set->inputs->GetName(), "Inputs");
    EXPECT_EQ(set->outputs->GetName(), "Outputs");

    const TBasicMFSet& wind = *set->inputs->GetMFSet(1);
    EXPECT_EQ(wind.GetName(), "Wind");
    EXPECT_EQ(wind.GetType(), "Single");
    // Comparing doubles with == works here because -1.5 and 2.25 are exact in binary and survive
    // being written as short decimals.
    EXPECT_EQ(wind.GetLowerBound(), -1.5);
    EXPECT_EQ(wind.GetUpperBound(), 2.25);
    // GetMF hands out the base type, so the cast shows which class the Type word in the file
    // selected, and only then can the bounds of that class be read.
    auto* calm = dynamic_cast<const TRectangularMF*>(wind.GetMF(0));
    ASSERT_NE(calm, nullptr);
    EXPECT_EQ(calm->GetLeftBound(), -1.5);
    auto* gusty = dynamic_cast<const TSingletonMF*>(wind.GetMF(1));
    ASSERT_NE(gusty, nullptr);
    EXPECT_EQ(gusty->GetCentre(), 2.25);
    auto* mild = dynamic_cast<const TTriangularMF*>(set->inputs->GetMFSet(0)->GetMF(1));
    ASSERT_NE(mild, nullptr);
    EXPECT_EQ(mild->GetName(), "Mild");
    EXPECT_EQ(mild->GetCentre(), 0.5);
    EXPECT_EQ(mild->GetRightBound(), 1.0);
    EXPECT_NE(dynamic_cast<const TLShoulderTriangularMF*>(set->outputs->GetMFSet(0)->GetMF(0)), nullptr);

    // These are in the form of ShowRule. A degree of 1 is left out and others get six significant
    // digits, so one third appears as 0.333333. A name without a dot, such as Wind, is an atom
    // that names no MF.
    const char* expected[] = {
        "and(Temp.Hot:0.75, Wind.Calm) => Fan.High:0.9",
        "or(Temp.Cold, and(not(Wind.Gusty:0.5), Temp.Mild:0.333333)) => ",
        "!Wind:0.5 => Fan.Low, !Fan.High:0.25",
        "and(Temp.Mild, or(Wind.Calm, not(or(Temp.Hot, Wind.Gusty:1e-07)))) => Fan",
        "or(or(Temp.Cold, Temp.Hot), Wind) => Fan.Low:0.5",
    };
    ASSERT_EQ(set->rules->Count(), 5);
    for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(ShowRule(set->rules->GetRule(r), *set), expected[r]);
    // NULL reads back as a rule without consequences.
    EXPECT_EQ(set->rules->GetRule(1).GetConsequences()->Count(), 0);

    // The second rule had no consequence list when the sample was built and has an empty one after
    // reading. Equal bytes show that both are written as NULL.
    EXPECT_EQ(TRuleFile().RulesText(*set), golden);
}

TEST(RuleFile, ReadsKeywordsAndNamesInAnyCaseAndFreeLayout) {
    // Several bracket items per line, lower-case keywords, comments, CRLF line
    // ends, a set Index that is ignored and function blocks out of order.
    const std::string text =
        "/* written by hand */ [fuzzyrules] [ruletype=Hand]\r\n"
        "[mflist] [mflistinfo] [variablesrepresented = 1] [listname=Ins] [~MFLISTINFO]\r\n"
        "[mfset] [mfsetinfo] [name=Temp index=7 type=triangular] [lowerbound=0 upperbound=1]\r\n"
        "[numberofmf=2] [~mfsetinfo]\r\n"
        "[mf] [name=Hot index=1 type=SINGLETON] [centre=1] [~mf]\r\n"
        "[mf] [name=Cold index=0 type=rectangular] [leftbound=0 rightbound=0.5] [~mf] [~mfset] [~mflist]\r\n"
        "[FormatVersion = 1]\r\n"
        "[mflist] [mflistinfo] [variablesrepresented=1] [listname=Outs] [~mflistinfo]\r\n"
        "[mfset] [mfsetinfo] [name=Fan index=0 type=x] [lowerbound=0 upperbound=0] [numberofmf=1] [~mfsetinfo]\r\n"
        "[mf] [name=On index=0 type=singleton] [centre=0] [~mf] [~mfset] [~mflist]\r\n"
        "[rulelist]\r\n"
        "IF <temp IS HOT> AND NOT <TEMP is Cold 0.5> /* why */ Then <fan Is on 0.7> AND <Fan is NOT On>\r\n"
        "if <Temp is hot>,then NULL\r\n"
        "[~rulelist] [~fuzzyrules]\r\n";
    auto set = Load(text);
    EXPECT_EQ(set->rules->GetName(), "Hand");
    EXPECT_EQ(set->inputs->GetName(), "Ins");
    // Temp carries index=7 in a list of one set and still lands in slot 0.
    const TBasicMFSet& temp = *set->inputs->GetMFSet(0);
    // Hot comes first in the text, but its index=1 puts it in the second slot. For MFs, unlike
    // sets, the index decides the place.
    EXPECT_EQ(temp.GetMF(0)->GetName(), "Cold");
    // The type comes back in the program's own spelling, not as the lower-case "rectangular" of
    // the text.
    EXPECT_EQ(temp.GetMF(0)->GetType(), "Rectangular");
    EXPECT_EQ(temp.GetMF(1)->GetName(), "Hot");
    EXPECT_EQ(set->outputs->GetMFSet(0)->GetLowerBound(), set->outputs->GetMFSet(0)->GetUpperBound());
    ASSERT_EQ(set->rules->Count(), 2);
    // Operators keep the spelling of the rule text, hence the capitals in AND and NOT. Variable
    // and MF names are shown from the MF lists, so "temp IS HOT" becomes Temp.Hot.
    EXPECT_EQ(ShowRule(set->rules->GetRule(0), *set), "AND(Temp.Hot, NOT(Temp.Cold:0.5)) => Fan.On:0.7, !Fan.On");
    // The comma between the atom and "then" is passed over like a blank.
    EXPECT_EQ(ShowRule(set->rules->GetRule(1), *set), "Temp.Hot => ");
}

TEST(RuleFile, AntecedentsParseByPriority) {
    // "not" binds tightest, then "and", then "or". A run of "and" goes into one flat list, and a
    // bracketed "and" on its left is merged into it, while one on the right stays nested. "or"
    // pairs from the left, so a or b or c gives or(or(a, b), c). Brackets leave no node of their
    // own. The number that ends an atom is its degree, and of "1.5abc" just the leading 1.5 is
    // used.
    struct Case { const char* text; const char* tree; } cases[] = {
        {"<Temp is Hot> then", "Temp.Hot"},
        {"not <Temp is Hot> and <Wind is Calm> then", "and(not(Temp.Hot), Wind.Calm)"},
        {"( <Temp is Hot> or <Wind is Calm> ) and <Temp is Cold> then", "and(or(Temp.Hot, Wind.Calm), Temp.Cold)"},
        {"<Temp is Hot> and <Wind is Calm> and <Temp is Cold> then", "and(Temp.Hot, Wind.Calm, Temp.Cold)"},
        {"<Temp is Hot> or <Wind is Calm> or <Temp is Cold> then", "or(or(Temp.Hot, Wind.Calm), Temp.Cold)"},
        {"<Temp is Hot> or <Wind is Calm> and <Temp is Cold> then", "or(Temp.Hot, and(Wind.Calm, Temp.Cold))"},
        {"<Temp is Hot> and <Wind is Calm> or <Temp is Cold> then", "or(and(Temp.Hot, Wind.Calm), Temp.Cold)"},
        {"(<Temp is Hot> and <Wind is Calm>) and <Temp is Cold> then", "and(Temp.Hot, Wind.Calm, Temp.Cold)"},
        {"<Temp is Hot> and (<Wind is Calm> and <Temp is Cold>) then", "and(Temp.Hot, and(Wind.Calm, Temp.Cold))"},
        {"( ( <Temp is Hot> ) ) then", "Temp.Hot"},
        {"not not <Temp is Hot> then", "not(not(Temp.Hot))"},
        {"NOT (<Temp is Hot> OR <Wind is Calm>) AND <Temp is Cold> THEN", "AND(NOT(OR(Temp.Hot, Wind.Calm)), Temp.Cold)"},
        // Atom forms.
        {"<Temp is not Hot 0.5> then", "!Temp.Hot:0.5"},
        {"<Temp is not Hot> then", "!Temp.Hot"},
        {"<Temp is Hot 0.25> then", "Temp.Hot:0.25"},
        {"<TEMP IS hot> then", "Temp.Hot"},
        {"<Temp is NOT hot -2> then", "!Temp.Hot:-2"},
        {"<Temp is Hot 1.5abc> then", "Temp.Hot:1.5"},
        {"<Temp is Hot 1e-3> then", "Temp.Hot:0.001"},
        {"<Temp not> then", "!Temp"},
        {"<Temp not 0.5> then", "!Temp:0.5"},
        {"<Temp 0.5> then", "Temp:0.5"},
        {"<Temp> then", "Temp"},
        {"<Temp/* note */is Hot> then", "Temp.Hot"},
    };
    for (const auto& c : cases) {
        std::string pending;
        EXPECT_EQ(ParseToText(c.text, &pending), c.tree) << c.text;
        // LoadRules depends on this word to know that the antecedent is over. The comparison
        // ignores case because one of the inputs ends in THEN.
        EXPECT_TRUE(EqualsNoCase(pending, "then")) << c.text;
    }
    EXPECT_EQ(ParseToText(""), "none");
}

TEST(RuleFile, BadRuleTextIsRefusedWithItsReason) {
    // For faults in rule text, kind holds the reason and detail the fixed "Bad Rule File", the
    // other way round from the writer's errors further down. The number in LoadExpression(n)
    // separates places that share the reason "Ill formed expression": a leading "and" is refused
    // at 1, a second atom without an operator at 2, and an "and" with nothing after it at 5, or at
    // 6 when a closed bracket stands before it.
    struct Case { const char* rules; const char* kind; const char* where; } cases[] = {
        {"if and <Temp is Hot> then NULL", "Ill formed expression", "TRuleFile::LoadExpression(1)"},
        {"if <Temp is Hot> <Wind is Calm> then NULL", "Ill formed expression", "TRuleFile::LoadExpression(2)"},
        {"if not then NULL", "Ill formed expression", "TRuleFile::LoadExpression(2)"},
        {"if <Temp is Hot> foo then NULL", "Ill formed expression", "TRuleFile::LoadExpression(2)"},
        {"if <Temp is Hot> and then NULL", "Ill formed expression", "TRuleFile::LoadExpression(5)"},
        {"if <Temp is Hot> and and <Wind is Calm> then NULL", "Ill formed expression", "TRuleFile::LoadExpression(5)"},
        {"if (<Temp is Hot>) and then NULL", "Ill formed expression", "TRuleFile::LoadExpression(6)"},
        {"if <Temp is Hot> ) then NULL", "Extra right bracket", "TRuleFile::LoadExpression"},
        {"if (<Temp is Hot> then NULL", "Missing right bracket", "TRuleFile::LoadExpression"},
        {"if ((<Temp is Hot>) then NULL", "Ill formed expression", "TRuleFile::LoadExpression(1)"},
        {"if <Pressure is High> then NULL", "Invalid input or output name", "TRuleFile::LoadAtom"},
        {"if <Fan is High> then NULL", "Invalid input or output name", "TRuleFile::LoadAtom"},
        {"if <> then NULL", "Invalid input or output name", "TRuleFile::LoadAtom"},
        {"if <Temp is Warm> then NULL", "Invalid classification name", "TRuleFile::LoadAtom"},
        {"if <Temp is> then NULL", "Invalid classification name", "TRuleFile::LoadAtom"},
        {"if <Temp is very not Hot> then NULL", "Extra parameter(s), '>' expected", "TRuleFile::LoadAtom"},
        {"if <Temp is very Hot> then NULL", "Extra parameter, '>' expected", "TRuleFile::LoadAtom"},
        {"if <Temp is not Hot 0.5 x> then NULL", "'>' expected", "TRuleFile::LoadAtom"},
        {"if <Temp a b c> then NULL", "'>' expected", "TRuleFile::LoadAtom"},
        {"if <Temp maybe> then NULL", "'is' or 'not' expected", "TRuleFile::LoadAtom"},
        {"if <Temp maybe not> then NULL", "illegal atom format", "TRuleFile::LoadAtom"},
        {"if <Temp is Hot 1e999> then NULL", "Invalid degree", "TRuleFile::LoadAtom"},
        {"if <Temp is Hot> then <Fan is High> and Fan", "Consequence expected after 'and'", "TRuleFile::LoadRules"},
        {"if <Temp is Hot> then <Fan is Warm>", "Invalid classification name", "TRuleFile::LoadAtom"},
        {"if <Temp is Hot> then <Temp is Hot>", "Invalid input or output name", "TRuleFile::LoadAtom"},
        {"if <Temp is Hot> then", "Consequence expected after 'then'", "TRuleFile::LoadRules"},
        {"if <Temp is Hot> then [Fan]", "Consequence expected after 'then'", "TRuleFile::LoadRules"},
        {"if <Temp is Hot> then if <Wind is Calm> then NULL", "Consequence expected after 'then'",
         "TRuleFile::LoadRules"},
    };
    // Some badly formed atoms are printed to standard output before the throw, and the capture
    // keeps that out of the test log.
    testing::internal::CaptureStdout();
    for (const auto& c : cases) {
        const std::string file = FileWithRules(c.rules);
        // The rule text goes along as context, so a failing case can be told from the others in
        // the log.
        ExpectTException([&] { Load(file); }, "Bad Rule File", c.kind, c.where, c.rules);
    }
    // The capture has to be ended even though its text is not used, since googletest allows one
    // standard output capture at a time.
    testing::internal::GetCapturedStdout();

    // A file that ends right after "if" has no antecedent at all.
    const std::string cut = FileWithRules("if");
    // Adding 2 keeps the word "if" itself. This relies on the rule's "if" being the first place in
    // the file where these two letters stand together.
    ExpectTException([&] { Load(cut.substr(0, cut.find("if") + 2)); }, "Bad Rule File",
                     "Antecedent expected after 'if'", "TRuleFile::LoadRules");
}

TEST(RuleFile, BadShortAtomsAreShownOnStandardOutput) {
    // What is printed depends on the form of the atom: an unknown word before a number is printed
    // itself, while one before "not" gives a 2. The whole output is compared, so one more print
    // anywhere in the reader would fail this test.
    testing::internal::CaptureStdout();
    EXPECT_THROW(Load(FileWithRules("if <Temp maybe 0.5> then NULL")), TException);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "maybe\n");
    // Fetching the text ended the first capture, so the second case needs its own.
    testing::internal::CaptureStdout();
    EXPECT_THROW(Load(FileWithRules("if <Temp maybe not> then NULL")), TException);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2\n");
}

TEST(RuleFile, TagFaultsAreTheTokenizersErrors) {
    const std::string good = ReadAll(DataPath("rules.rul"));
    // Faults in the bracket structure arrive as FileTools::Error, not as the TException used for
    // rule text. The "stray" case shows how the rule list ends: a word that neither continues the
    // consequences nor starts a rule is taken for the closing tag, so the complaint is about the
    // tag.
    struct Case { std::string text; const char* message; } cases[] = {
        {"[FormatVersion = 1.0]\n[Rules]\n", "[FUZZYRULES] expected"},
        {Replace(good, "[RuleType = RENet]", "[Type = RENet]"), "[RULETYPE = <string>] expected"},
        {Replace(good, "[RuleList]", "[Rules]"), "[RULELIST] expected"},
        {Replace(good, "<Fan is Low 0.5>\n", "<Fan is Low 0.5> stray\n"), "End Tag expected"},
        {good.substr(0, good.find("[~FuzzyRules]")), "Unexpected end of file"},
    };
    for (const auto& c : cases) {
        try {
            Load(c.text);
            // This records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const FileTools::Error& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
}

TEST(RuleFile, DeepNestingIsRefusedNotOverflowed) {
    // The three units go deeper by different routes: a prefix, a bracket, and both together. A
    // limit that counted just one of them would let another through.
    const char* deep[] = {"not ", "( ", "not ( "};
    for (const char* unit : deep) {
        // The opened brackets are never closed, which does not matter here: the depth limit has to
        // stop the reader long before it could miss them. Without the limit, 200000 nested calls
        // could exhaust the stack.
        const std::string file = FileWithRules("if " + Repeat(unit, 200000) + "<Temp is Hot> then NULL");
        ExpectTException([&] { Load(file); }, "Bad Rule File", "Expression nested too deeply",
                         "TRuleFile::LoadExpression", unit);
    }
    // An "or" chain nests one level per operator.
    std::string chain = "<Temp is Hot>" + Repeat(" or <Wind is Calm>", TRuleFile::kMaxNesting + 1);
    // The chain has one operator more than kMaxNesting and is built from the constant, so it still
    // exceeds the limit if that value changes.
    ExpectTException([&] { Load(FileWithRules("if " + chain + " then NULL")); }, "Bad Rule File",
                     "Expression nested too deeply", "TRuleFile::LoadExpression");

    // A long "and" chain is one flat list and is fine.
    std::string flat = "<Temp is Hot>" + Repeat(" and <Wind is Calm>", 100000);
    auto set = Load(FileWithRules("if " + flat + " then NULL"));
    // The leading atom and 100000 repeats make 100001 items, all in the top list.
    EXPECT_EQ(set->rules->GetRule(0).GetAntecedent()->GetList().Count(), 100001);
}

TEST(RuleFile, NestedTreesWithinTheLimitRoundTrip) {
    // not(not(...)) and or(a, or(b, ...)): every bracket and prefix must stay a
    // separate word when written.
    auto set = SampleRuleSet();
    set->rules = std::make_unique<TRuleList>("Deep");
    TRuleExpression nots = E(A(TEMP, HOT));
    TRuleExpression ors = E(A(TEMP, COLD));
    // L works on copies, so nots can be wrapped in a new list and the result assigned back to it.
    for (int i = 0; i < 900; ++i) nots = L("not", {nots});
    // Each pass adds two levels, an "or" and the "not" inside it, so 450 passes nest as deep as
    // the 900 "not"s above. Both depths must stay within kMaxNesting, or the writer refuses the
    // set.
    for (int i = 0; i < 450; ++i) ors = L("or", {E(A(WIND, i % 2)), L("not", {ors})});
    AddRule(*set->rules, nots, {A(FAN, LOW)});
    AddRule(*set->rules, ors, {A(FAN, HIGH)});
    TRuleFile rf;
    const std::string text = rf.RulesText(*set);
    // The last pass, i = 449, gives the outermost level, and 449 % 2 = 1 selects Gusty; the level
    // inside it comes from i = 448 and has Calm. The 1 in the text is the degree, which the writer
    // puts out even at its default.
    EXPECT_NE(text.find("<Wind is Gusty 1> or not (<Wind is Calm 1> or not ("), std::string::npos);
    EXPECT_NE(text.find(") ) )"), std::string::npos);
    auto back = Load(text);
    EXPECT_EQ(Show(*back->rules->GetRule(0).GetAntecedent(), *back->inputs),
              Show(*set->rules->GetRule(0).GetAntecedent(), *set->inputs));
    EXPECT_EQ(Show(*back->rules->GetRule(1).GetAntecedent(), *back->inputs),
              Show(*set->rules->GetRule(1).GetAntecedent(), *set->inputs));
    // A second writing has to give the same text, which would reveal brackets piling up from one
    // save to the next.
    EXPECT_EQ(rf.RulesText(*back), text);
}

TEST(RuleFile, WriterRefusesWhatWouldNotReadBack) {
    using Edit = std::function<void(TFuzzyRuleSet&)>;
    // This helper and the next return references into the set they are given, so an edit changes
    // the set of the running case in place.
    auto ins = [](TFuzzyRuleSet& s) -> TBasicMFSet& { return *s.inputs->GetMFSet(TEMP); };
    auto rule0 = [](TFuzzyRuleSet& s) -> TRule& { return s.rules->GetRule(0); };
    const char* mfWhere = "TFuzzyMFFiler::SaveMFList";
    const char* rsWhere = "TRuleFile::SaveRules";
    const char* exWhere = "TRuleFile::SaveExpression";
    // Here detail holds the reason and kind the fixed "Bad Rule Set". Names are compared without
    // regard to case, so COLD clashes with Cold and temp with Temp. Indexes out of range, such as
    // variable 5 of two inputs or MF 7 of Temp's three, are refused by TMFSetList and TBasicMFSet
    // themselves, and so carry other texts.
    struct Case { Edit edit; std::string detail; std::string kind; std::string where; } cases[] = {
        {[](TFuzzyRuleSet& s) { s.inputs->SetName(""); }, "MF list has no name", "Bad Rule Set", mfWhere},
        {[&](TFuzzyRuleSet& s) { ins(s).SetName(""); }, "MF set has no name", "Bad Rule Set", mfWhere},
        {[&](TFuzzyRuleSet& s) { ins(s).SetName("Air Temp"); }, "MF set name is not one word: Air Temp",
         "Bad Rule Set", mfWhere},
        {[&](TFuzzyRuleSet& s) { ins(s).SetType(""); }, "MF set Temp has no type", "Bad Rule Set", mfWhere},
        {[&](TFuzzyRuleSet& s) { ins(s).GetMF(MILD)->SetName(""); }, "MF has no name", "Bad Rule Set", mfWhere},
        {[&](TFuzzyRuleSet& s) { ins(s).GetMF(MILD)->SetName("a<b"); }, "MF name is not one word: a<b",
         "Bad Rule Set", mfWhere},
        {[&](TFuzzyRuleSet& s) { ins(s).GetMF(MILD)->SetName("COLD"); }, "Duplicate MF name COLD in MF set Temp",
         "Bad Rule Set", mfWhere},
        {[](TFuzzyRuleSet& s) { s.inputs->GetMFSet(WIND)->SetName("temp"); }, "Duplicate variable name temp",
         "Bad Rule Set", mfWhere},
        {[&](TFuzzyRuleSet& s) { ins(s).SetMF(MILD, nullptr); }, "MF set Temp has an empty MF slot", "Bad Rule Set",
         mfWhere},
        {[](TFuzzyRuleSet& s) { s.outputs->SetMFSet(0, nullptr); }, "MF list Outputs has an empty MF set slot",
         "Bad Rule Set", mfWhere},
        {[&](TFuzzyRuleSet& s) { ins(s).SetBounds(0, std::nan("")); }, "Value is not a finite number",
         "Bad Rule Set", mfWhere},
        {[&](TFuzzyRuleSet& s) { ins(s).SetBounds(1, 0); }, "UpperBound must be > LowerBound", "Bad Rule Set",
         mfWhere},
        {[&](TFuzzyRuleSet& s) { static_cast<TTriangularMF*>(ins(s).GetMF(MILD))->SetCentre(INFINITY); },
         "Value is not a finite number", "Bad Rule Set", mfWhere},
        {[](TFuzzyRuleSet& s) { s.rules->SetName(""); }, "Rule list has no name", "Bad Rule Set", rsWhere},
        {[](TFuzzyRuleSet& s) { s.outputs.reset(); }, "Rule set is incomplete", "Bad Rule Set", rsWhere},
        {[&](TFuzzyRuleSet& s) { rule0(s) = TRule(nullptr, nullptr); }, "Rule without antecedent", "Bad Rule Set",
         rsWhere},
        {[&](TFuzzyRuleSet& s) { rule0(s).GetAntecedent()->GetList().Move(*std::make_unique<TRuleExprList>("and")); },
         "Empty expression", "Bad Rule Set", exWhere},
        {[&](TFuzzyRuleSet& s) { rule0(s).GetAntecedent()->GetList().SetOperator("no-op"); },
         "Operator cannot be written: no-op", "Bad Rule Set", exWhere},
        {[&](TFuzzyRuleSet& s) { rule0(s).GetAntecedent()->GetList().GetExpression(0).GetAtom().variable = 5; },
         "Invalid MF set number", "Bad Parameter", "TMFSetList::GetMFSet"},
        {[&](TFuzzyRuleSet& s) { rule0(s).GetAntecedent()->GetList().GetExpression(0).GetAtom().mf = 7; },
         "Bad MF Number", "Invalid Parameter", "TBasicMFSet::GetMF"},
        {[&](TFuzzyRuleSet& s) { rule0(s).GetConsequences()->GetConsequence(0).degree = INFINITY; },
         "Degree is not a finite number", "Bad Rule Set", "TRuleFile::SaveAtom"},
    };

    const std::string path = std::string(NIMBREL_BINARY_DIR) + "/rules_writer_refusal.rul";
    TRuleFile rf;
    // A good file is put in place first, so that the loop can show refused saves leaving it alone.
    ASSERT_TRUE(rf.SaveRules(path, *SampleRuleSet()));
    const std::string before = ReadAll(path);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case gets a fresh set, because a fault left over from the case before could be
        // reported in place of the new one.
        auto set = SampleRuleSet();
        cases[i].edit(*set);
        ExpectTException([&] { rf.RulesText(*set); }, cases[i].detail, cases[i].kind, cases[i].where,
                         "case " + std::to_string(i));
        std::ostringstream out;
        // For the stream to stay empty, the whole set has to be checked and turned into text
        // before the first byte goes out.
        EXPECT_THROW(rf.SaveRules(out, *set), TException);
        EXPECT_EQ(out.str(), ""); // nothing half-written
        // If saving to a path emptied the file before it met the fault, the comparison after the
        // loop would show it.
        EXPECT_THROW(rf.SaveRules(path, *set), TException);
    }
    EXPECT_EQ(ReadAll(path), before); // the earlier file survives every refusal
    std::filesystem::remove(path);
}

TEST(RuleFile, TooDeepTreesAreRefusedByTheWriter) {
    auto set = SampleRuleSet();
    TRuleExpression e = E(A(TEMP, HOT));
    // With <= the loop runs kMaxNesting + 1 times, which puts the tree one level over the limit.
    for (int i = 0; i <= TRuleFile::kMaxNesting; ++i) e = L("not", {e});
    // A rule without consequences can be written, so the depth is the one fault in this set.
    set->rules->GetRule(0) = TRule(std::make_unique<TRuleExpression>(e), nullptr);
    ExpectTException([&] { TRuleFile().RulesText(*set); }, "Expression nested too deeply", "Bad Rule Set",
                     "TRuleFile::SaveExpression");
}

TEST(RuleFile, SavesToAPathOrReportsThatItCannot) {
    const std::string path = std::string(NIMBREL_BINARY_DIR) + "/rules_saved.rul";
    TRuleFile rf;
    ASSERT_TRUE(rf.SaveRules(path, *SampleRuleSet()));
    EXPECT_EQ(ReadAll(path), ReadAll(DataPath("rules.rul")));
    std::filesystem::remove(path);
    // A path that cannot be opened gives false, while a set that cannot be written throws, so
    // callers have to deal with both. Missing directories are not created.
    EXPECT_FALSE(rf.SaveRules(std::string(NIMBREL_BINARY_DIR) + "/no/such/dir/f.rul", *SampleRuleSet()));
}

TEST(MFListFile, BadListBlocksAreRefused) {
    std::ostringstream out;
    TFuzzyMFFiler().SaveMFList(out, *SampleOutputs());
    // The base for the edits below is a list with one variable, Fan, which has Low at index 0 and
    // High at index 1.
    const std::string good = out.str();
    const char* where = "TFuzzyMFFIler::LoadMFlist";
    // Index 4294967296 is 2 to the power of 32. Cut down to 32 bits it would be 0 and be reported
    // as a repeat of Low's index, so "Bad MF Number" shows that the full value is tested. Counts
    // are refused when negative and also when they fit 32 bits but are far too large. -1e999 lies
    // beyond the range of a double.
    struct Case { std::string text; std::string detail; std::string kind; std::string where; } cases[] = {
        {Replace(good, "UpperBound=1.0000000", "UpperBound=-1.0000000"), "UpperBound must be > LowerBound",
         "Bad File Data", where},
        {Replace(good, "Name=High Index=1", "Name=High Index=2"), "Bad MF Number", "Invalid Parameter",
         "TBasicMFSet::SetMF"},
        {Replace(good, "Name=High Index=1", "Name=High Index=-1"), "Bad MF Number", "Invalid Parameter",
         "TBasicMFSet::SetMF"},
        {Replace(good, "Name=High Index=1", "Name=High Index=4294967296"), "Bad MF Number", "Invalid Parameter",
         "TBasicMFSet::SetMF"},
        {Replace(good, "Name=High Index=1", "Name=High Index=0"), "Repeated MF index in MF set Fan", "Bad File Data",
         where},
        {Replace(good, "Type=RightShoulderedTriangular", "Type=Bell"), "Unknown MF type Bell", "Bad File Data",
         where},
        {Replace(good, "Name=High", "Name=LOW"), "Duplicate MF name LOW in MF set Fan", "Bad File Data", where},
        {Replace(good, "[NumberOfMF = 2]", "[NumberOfMF = -1]"), "NumberOfMF out of range", "Bad File Data", where},
        {Replace(good, "[NumberOfMF = 2]", "[NumberOfMF = 2000000000]"), "NumberOfMF out of range", "Bad File Data",
         where},
        {Replace(good, "[VariablesRepresented = 1]", "[VariablesRepresented = 2147483647]"),
         "VariablesRepresented out of range", "Bad File Data", where},
        {Replace(good, "[VariablesRepresented = 1]", "[VariablesRepresented = -3]"),
         "VariablesRepresented out of range", "Bad File Data", where},
        {Replace(good, "LowerBound=0.0000000", "LowerBound=-1e999"), "Number out of range", "Bad File Data", where},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        std::unique_ptr<TMFSetList> list;
        ExpectTException([&] { TFuzzyMFFiler().LoadMFList(in, list); }, c.detail, c.kind, c.where, c.detail);
    }

    // Missing tags and text in place of a number are reported by the tokenizer as
    // FileTools::Error. Name, Index and Type have to share one bracket, so closing it after
    // Name=Low is an error.
    struct TagCase { std::string text; const char* message; } tagCases[] = {
        {Replace(good, "[ListName = Outputs]\n", ""), "[ListName = <string>] expected"},
        {Replace(good, "Centre=1.0000000", "Centre=x"), "number-expected"},
        {Replace(good, "[Name=Low Index=0 Type=LeftShoulderedTriangular ]",
                 "[Name=Low] [Index=0 Type=LeftShoulderedTriangular ]"),
         "Unexpected special character"},
        {Replace(good, "[~MFSet]\n", ""), "Unexpected End Tag"},
    };
    for (const auto& c : tagCases) {
        std::istringstream in(c.text);
        std::unique_ptr<TMFSetList> list;
        try {
            TFuzzyMFFiler().LoadMFList(in, list);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const FileTools::Error& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }

    // Equal bounds are a valid (if narrow) range.
    std::istringstream in(Replace(good, "UpperBound=1.0000000", "UpperBound=0.0000000"));
    std::unique_ptr<TMFSetList> list;
    TFuzzyMFFiler().LoadMFList(in, list);
    // Low and High still reach up to 1 while the range of Fan is now 0 to 0, so the reader does
    // not hold MFs to the range of their set.
    EXPECT_EQ(list->GetMFSet(0)->GetUpperBound(), 0.0);
}

TEST(MFListFile, SetsTakeFileOrderAndAFailureLeavesWhatWasRead) {
    std::ostringstream out;
    TFuzzyMFFiler().SaveMFList(out, *SampleInputs());
    std::string text = Replace(out.str(), "Name=Temp Index=0", "Name=Temp Index=5");
    {
        std::istringstream in(text);
        std::unique_ptr<TMFSetList> list;
        TFuzzyMFFiler().LoadMFList(in, list);
        // Temp takes slot 0 because it comes first; its Index=5 would not even fit a list of two.
        EXPECT_EQ(list->GetMFSet(0)->GetName(), "Temp");
    }
    // Both MFs of Wind are now called Calm. The fault therefore lies in the second set and is met
    // after Temp has been read.
    text = Replace(text, "Name=Gusty", "Name=Calm");
    std::istringstream in(text);
    std::unique_ptr<TMFSetList> list;
    EXPECT_THROW(TFuzzyMFFiler().LoadMFList(in, list), TException);
    // The list is handed over before it is complete. After an exception a caller may hold one with
    // null slots, so it has to drop it or test each set before use.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetMFSet(0)->GetName(), "Temp");
    EXPECT_EQ(list->GetMFSet(1), nullptr);

    // This starts again from the unedited text, and TEMP counts as the same variable name as Temp.
    std::istringstream dup(Replace(out.str(), "Name=Wind", "Name=TEMP"));
    ExpectTException([&] { TFuzzyMFFiler().LoadMFList(dup, list); }, "Duplicate variable name TEMP", "Bad File Data",
                     "TFuzzyMFFIler::LoadMFlist");
}
