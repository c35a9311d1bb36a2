// The scene's data files (lock declarations, item rows, hint texts): what they make, and what a
// broken one is told.
#include <gtest/gtest.h>

#include "ItemData.h"
#include "LockDecls.h"

namespace {

// Parses the text under the fixed name t.decl, which is why the expected errors all start with
// that name and a line number. Only the declarations come back, so a caller has to look at the
// report to learn whether the text was good.
LockDecls Read(const std::string& text, eng::LoadReport* report) {
  LockDecls decls;
  ReadLockDecls(text, "t.decl", &decls, report);
  return decls;
}

}  // namespace

// Order inside the text matters: a name is looked up among the declarations above it, so the
// sequence stands before the lamp lock that uses it, and that lock stands before its twins.
TEST(LockDecls, ALockTakesItsSequenceAndATwinItsLocksLampsAndAnswer) {
  eng::LoadReport report;
  LockDecls d = Read(
      "sequence open\n"
      "  win \"+White ~se1\"\n"
      "  TOp \"-White\"\n"
      "lamp A answer=2,0,1 steps=open item  # a comment\n"
      "  pictures P0 P1\n"
      "  pictures P2\n"
      "  step Later \"+Op\"\n"
      "twin AF of=A at-answer=\"log:true\"\n"
      "twin AG of=A\n"
      "press P counters=R,B\n"
      "  button Red lit=RedL flash=ROn \"R=0 B=1 -> win R=1\" otherwise=\"\"\n"
      "  button Blue lit=BlueL flash=BOn \"R=0 B=0 -> B=1\"\n"
      "  inert RedF lit=RedFL flash=ROnF\n"
      "  step Kai \"-RedL\"\n",
      &report);
  // The streamed message is evaluated only when the assertion fails, so front() is never called on
  // an empty error list.
  ASSERT_TRUE(report.Ok()) << report.errors.front();
  // Twins land in the same list as the locks, in file order: A is at 0, AF at 1 and AG at 2.
  ASSERT_EQ(d.lamps.size(), 3u);
  const LampLockDef& a = d.lamps[0];
  EXPECT_EQ(a.lamps, 3) << "one lamp a value of the answer";
  EXPECT_EQ(a.answer, (std::vector<int>{2, 0, 1}));
  // A second pictures line adds to the first. The position in the joined list is the value a lamp
  // shows, so the 2 in answer=2,0,1 needs the third picture, P2.
  EXPECT_EQ(a.pictures, (std::vector<std::string>{"P0", "P1", "P2"}));
  EXPECT_TRUE(a.usesItem);
  // The steps of the named sequence come first and the lock's own step lines follow. The lock has
  // no step win line itself; the one from the sequence meets that requirement.
  EXPECT_EQ(a.steps, (std::vector<std::pair<std::string, std::string>>{
                         {"win", "+White ~se1"}, {"TOp", "-White"}, {"Later", "+Op"}}));
  const LampLockDef& twin = d.lamps[1];
  EXPECT_EQ(twin.name, "AF");
  EXPECT_EQ(twin.lamps, 3);
  EXPECT_EQ(twin.pictures, a.pictures);
  EXPECT_TRUE(twin.answer.empty()) << "a twin opens nothing";
  // The answer moves to twinAnswer, and only because AF has at-answer=. The twin's own answer
  // stays empty, so a twin must not be judged by that field.
  EXPECT_EQ(twin.twinAnswer, a.answer);
  EXPECT_EQ(twin.twinAtAnswer, "log:true");
  EXPECT_TRUE(twin.steps.empty());
  EXPECT_TRUE(d.lamps[2].twinAnswer.empty()) << "without at-answer a twin does nothing at the answer";

  ASSERT_EQ(d.panels.size(), 1u);
  const OrderedPressDef& p = d.panels[0];
  EXPECT_EQ(p.counters, (std::vector<std::string>{"R", "B"}));
  ASSERT_EQ(p.buttons.size(), 2u);
  // The quotes are removed and the rule is otherwise kept as text. It is still checked while
  // reading, as the broken rules in the next test show.
  EXPECT_EQ(p.buttons[0].rules, (std::vector<std::string>{"R=0 B=1 -> win R=1"}));
  // An otherwise="" that is written out differs from one left out: Red keeps the empty text, while
  // Blue below gets the default.
  EXPECT_EQ(p.buttons[0].otherwise, "");
  EXPECT_EQ(p.buttons[1].otherwise, "all 0") << "the default when none is given";
  // Inert handlers go to a list of their own, which is why the buttons still count two.
  ASSERT_EQ(p.inert.size(), 1u);
  EXPECT_EQ(p.inert[0].lit, "RedFL");
  EXPECT_EQ(p.inert[0].flash, "ROnF");
}

// Each broken text is told exactly so: file, line and what was wrong, and nothing more (a twin of
// a lock that could not be read is not told again).
TEST(LockDecls, ABrokenDeclarationIsToldAtItsLine) {
  const std::string lampA = "lamp A answer=1,2\n  pictures P0 P1 P2\n  step win \"+White\"\n";
  const std::string panel = "press P counters=R\n";
  struct Case {
    std::string text;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"lock A\n", {"t.decl:1: expected sequence, lamp, twin or press, found 'lock'"}},
      {"  pictures P0\n", {"t.decl:1: an indented line with no lock or sequence above it"}},
      {"lamp\n", {"t.decl:1: lamp: expected a name after it"}},
      {"lamp A answer=\"1,2\n", {"t.decl:1: a quoted text is not closed"}},
      {"lamp A\n  pictures P0\n  step win \"+White\"\n", {"t.decl:1: lamp A: answer= is missing"}},
      {"lamp A answer=1,x\n  pictures P0 P1\n  step win \"+White\"\n",
       {"t.decl:1: lamp A: 'x' in answer=1,x is not a whole number from 0"}},
      {"lamp A answer=1,-1\n  pictures P0 P1\n  step win \"+White\"\n",
       {"t.decl:1: lamp A: '-1' in answer=1,-1 is not a whole number from 0"}},
      {"lamp A answer=1,3\n  pictures P0 P1 P2\n  step win \"+White\"\n",
       {"t.decl:1: lamp A: the answer's value 3 has no picture (values 0 to 2)"}},
      {"lamp A answers=1\n  pictures P0 P1\n  step win \"+White\"\n",
       {"t.decl:1: lamp A: 'answers=1': expected answer=, steps=, item", "t.decl:1: lamp A: answer= is missing"}},
      {"lamp A answer=1\n  step win \"+White\"\n", {"t.decl:1: lamp A: no pictures line under it"}},
      {"lamp A answer=1\n  pictures P0 P1\n", {"t.decl:1: lamp A: no step win (the line the answer runs)"}},
      {"lamp A answer=1 steps=open\n  pictures P0 P1\n",
       {"t.decl:1: lamp A: steps=open: no sequence of that name above"}},
      {"lamp A answer=1\n  pictures P0 P1\n  step win \"+White >QC:0.5x\"\n",
       {"t.decl:3: lamp A: step win: '>QC:0.5x': expected '>Step:SECONDS', SECONDS at least 0.001"}},
      {"lamp A answer=1\n  pictures P0 P1\n  step win +White -Down\n",
       {"t.decl:3: lamp A: expected step STEP \"LINE\""}},
      {"lamp A answer=1\n  pictures P0 P1\n  step win \"+White\"\n  step win \"-White\"\n",
       {"t.decl:4: lamp A: step win is given twice"}},
      {"lamp A answer=1\n  picture P0 P1\n  step win \"+White\"\n",
       {"t.decl:2: lamp A: expected 'pictures FIELD ...' or 'step STEP \"LINE\"'"}},
      {lampA + "twin A of=A\n", {"t.decl:4: A is declared twice (first at t.decl:1)"}},
      {lampA + "twin AF of=B\n", {"t.decl:4: twin AF: of=B: no lamp lock of that name above"}},
      {lampA + "twin AF\n", {"t.decl:4: twin AF: of= is missing"}},
      {lampA + "twin AF of=A\n  pictures P0\n",
       {"t.decl:5: twin AF: a twin has no lines of its own (it takes its lock's)"}},
      {lampA + "twin AF of=A at-answer=\"log:true *x\"\n", {"t.decl:4: twin AF: at-answer: '*x': not a step word"}},
      {"lamp A answer=7\n  pictures P0\n  step win \"+White\"\ntwin AF of=A\n",
       {"t.decl:1: lamp A: the answer's value 7 has no picture (values 0 to 0)"}},
      {"sequence open\n", {"t.decl:1: sequence open: no step lines under it"}},
      {panel + "  button Red lit=L flash=F \"R=x -> win R=1\"\n  step Kai \"-L\"\n",
       {"t.decl:2: press P: button Red: press rule 'R=x -> win R=1': 'R=x': expected COUNTER=N"}},
      {panel + "  button Red lit=L flash=F \"R=0 -> win G=1\"\n  step Kai \"-L\"\n",
       {"t.decl:2: press P: button Red: press rule 'R=0 -> win G=1': 'G=1': no counter G"}},
      {panel + "  button Red lit=L flash=F \"R=0 win R=1\"\n  step Kai \"-L\"\n",
       {
           "t.decl:2: press P: button Red: press rule 'R=0 win R=1': expected 'COUNTER=N ... -> COUNTER=N ...'",
       }},
      {panel + "  button Red lit=L \"R=0 -> win R=1\"\n  step Kai \"-L\"\n",
       {"t.decl:2: press P: button Red: flash= is missing"}},
      {panel + "  button Red lit=L flash=F \"R=0 -> R=1\"\n  step Kai \"-L\"\n",
       {"t.decl:1: press P: no button's rule opens it ('... -> win ...')"}},
      {panel + "  button Red lit=L flash=F \"R=0 -> win R=1\"\n",
       {"t.decl:1: press P: no step Kai (the line after the winning press)"}},
      {panel + "  button Red lit=L flash=F \"R=0 -> win R=1\"\n  inert Red lit=M flash=G\n  step Kai \"-L\"\n",
       {"t.decl:3: press P: inert Red: the handler is given twice"}},
      {panel + "  button Red lit=L flash=F \"R=0 -> win R=1\"\n  inert RedF lit=M flash=G \"R=0 -> R=1\"\n  step Kai "
               "\"-L\"\n",
       {"t.decl:3: press P: inert RedF: 'R=0 -> R=1': expected lit=, flash="}},
      {panel + "  button Red lit=L flash=Kai \"R=0 -> win R=1\"\n  step Kai \"-L\"\n",
       {"t.decl:1: press P: step Kai is a button's flash= step too"}},
      {panel + "  knob Red lit=L flash=F\n  step Kai \"-L\"\n",
       {"t.decl:2: press P: expected 'button HANDLER lit=OBJECT flash=STEP ...', 'inert ...' or 'step ...'"}},
      {"press P counters=R,,R\n  button Red lit=L flash=F \"R=0 -> win R=1\"\n  step Kai \"-L\"\n",
       {"t.decl:1: press P: counters=R,,R: '' is empty or given twice",
        "t.decl:1: press P: counters=R,,R: 'R' is empty or given twice"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new report for each case, since errors gather in it and those of one text would otherwise
    // be compared with the next.
    eng::LoadReport report;
    LockDecls d = Read(c.text, &report);
    // Comparing the whole vectors makes an extra error, a missing one or a changed order fail, as
    // well as a changed wording.
    EXPECT_EQ(report.errors, c.errors);
  }
}

// The scene's own file reads clean, and every lock it declares is one the game registers.
TEST(LockDecls, TheScenesDeclarationsReadClean) {
  const LockDecls& d = SceneLocks();
  // Twins are in this list too, so adding either a lamp lock or a twin to the scene's file changes
  // the count.
  EXPECT_EQ(d.lamps.size(), 18u);
  EXPECT_EQ(d.panels.size(), 4u);
}

TEST(ItemRows, ARowGoesOnOnItsIndentedLines) {
  eng::LoadReport report;
  ItemRowTable t;
  ASSERT_TRUE(ReadItemRows("# the title\nA \"+White \"\n  \"-Down\"\n\nB \"\"\n", "t.rows", &t, &report));
  ASSERT_EQ(t.rows.size(), 2u);
  // Names and ops are C strings, so they need EXPECT_STREQ; EXPECT_EQ would compare the pointers.
  EXPECT_STREQ(t.rows[0].name, "A");
  // The join puts nothing between the pieces. The space comes from the file's "+White ", and
  // without it the two words would run together as +White-Down.
  EXPECT_STREQ(t.rows[0].ops, "+White -Down") << "joined as written";
  EXPECT_STREQ(t.rows[1].ops, "") << "a row that changes nothing";
}

TEST(ItemRows, ABrokenRowIsToldAtItsLine) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"A\n", {"t.rows:1: expected NAME \"LINE\" (one quoted line of step words)"}},
      {"A \"+White\" \"-Down\"\n", {"t.rows:1: expected NAME \"LINE\" (one quoted line of step words)"}},
      {"  \"+White\"\n", {"t.rows:1: expected \"MORE\" going on with the row above, found '+White'"}},
      {"A \"+White\"\n  -Down\n", {"t.rows:2: expected \"MORE\" going on with the row above, found '-Down'"}},
      {"A \"+White\"\nA \"-White\"\n", {"t.rows:2: A is given twice (first at t.rows:1)"}},
      {"A \"+White\"\n  \" >B:x\"\n", {"t.rows:1: A: '>B:x': expected '>Step:SECONDS', SECONDS at least 0.001"}},
      {"A \"+White\n", {"t.rows:1: a quoted text is not closed"}},
  };
  for (const auto& [text, errors] : cases) {
    SCOPED_TRACE(text);
    eng::LoadReport report;
    ItemRowTable t;
    EXPECT_FALSE(ReadItemRows(text, "t.rows", &t, &report));
    EXPECT_EQ(report.errors, errors);
    // This holds even when good rows come before the bad one: in the case of A given twice, the
    // first A is not kept either.
    EXPECT_TRUE(t.rows.empty()) << "a broken file gives no rows";
  }
}

TEST(Restorers, ARowSaysWhenItActsAndWhatItSets) {
  eng::LoadReport report;
  RestorerTable t;
  // A leading ! turns the condition round, so A acts while its flag is false and B while its flag
  // is true. The empty quoted text is required even for a row that writes nothing, because a row
  // without quotes is refused.
  ASSERT_TRUE(ReadRestorers("A !doesHaveConSta \"\"\nB doesHaveDraw counter=d sets \"+BlackOne -BallI\"\n", "t.rows",
                            Item::ProgressFlags(), &t, &report))
      << report.errors.front();
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_FALSE(t.rows[0].actsWhen);
  // The flag's name is looked up in the list passed in and stored as a pointer to the member, so
  // it can be applied to any Item.
  EXPECT_EQ(t.rows[0].flag, &Item::doesHaveConSta);
  // Null stands for a row without counter=, so code that uses a row must test for it before
  // calling.
  EXPECT_EQ(t.rows[0].counter, nullptr);
  EXPECT_TRUE(t.rows[1].actsWhen);
  EXPECT_TRUE(t.rows[1].setsFlag);
  EXPECT_STREQ(t.rows[1].writes, "+BlackOne -BallI");
  Item it;
  ASSERT_NE(t.rows[1].counter, nullptr);
  // The counter is a function that takes an Item and returns the address of its field. Comparing
  // addresses shows that counter=d picked d itself and not another field of equal value.
  EXPECT_EQ(t.rows[1].counter(it), &it.d);
}

TEST(Families, AFamilyTakesItsSlotGroupAndOpenOrder) {
  eng::LoadReport report;
  FamilyTable t;
  // Ball names Ire before Ire's own row is read. Names in group= are therefore matched against the
  // whole file, and rows may refer to each other in either direction.
  ASSERT_TRUE(ReadFamilies("Ball slot=1 group=Ire\nIre slot=2 group=Ball take open=Ball\n", "t.rows",
                           Item::ProgressFlags(), &t, &report))
      << report.errors.front();
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_STREQ(t.rows[1].stem, "Ire");
  EXPECT_EQ(t.rows[1].slot, 2);
  EXPECT_TRUE(t.rows[1].genericTake);
  EXPECT_FALSE(t.rows[0].genericTake);
  // The group holds just the names written, so Ire's group is Ball alone and a family isn't added
  // to its own group.
  ASSERT_EQ(t.rows[1].group.size(), 1u);
  EXPECT_STREQ(t.rows[1].group[0], "Ball");
  ASSERT_EQ(t.rows[1].openOrder.size(), 1u);
  // An empty order is a valid state with a meaning, not a sign of a failed read, so users of the
  // table have to handle it.
  EXPECT_TRUE(t.rows[0].openOrder.empty()) << "opens in its group's order";
}

TEST(Restorers, ABrokenRestorerOrFamilyIsToldAtItsLine) {
  using Reader = bool (*)(std::string_view, const std::string&, const std::vector<Item::Flag>&, eng::LoadReport*);
  // Neither lambda captures anything, so both convert to the plain function pointer type and one
  // case table can drive two readers with different table types. The table is dropped, as only the
  // result and the errors are compared.
  const Reader restorers = [](std::string_view text, const std::string& file, const std::vector<Item::Flag>& flags,
                              eng::LoadReport* report) {
    RestorerTable t;
    return ReadRestorers(text, file, flags, &t, report);
  };
  const Reader families = [](std::string_view text, const std::string& file, const std::vector<Item::Flag>& flags,
                             eng::LoadReport* report) {
    FamilyTable t;
    return ReadFamilies(text, file, flags, &t, report);
  };
  struct Case {
    Reader read;
    std::string text;
    std::vector<std::string> errors;
  };
  // A family's stem must match a flag made of doesHave and the stem, so Balls fails on
  // doesHaveBalls. A word that may appear once is refused the second time: sets sets gets the same
  // message as an unknown word, whereas a second slot= has its own. In group=,Ire the list splits
  // into an empty name and Ire; since Ire has a row, only the empty name is told.
  const std::vector<Case> cases = {
      {restorers, "A doesHaveBall\n", {"t.rows:1: expected NAME FLAG [counter=d|e] [sets] \"WRITES\""}},
      {restorers, "A doesHaveBall +BallI\n", {"t.rows:1: expected NAME FLAG [counter=d|e] [sets] \"WRITES\""}},
      {restorers, "A doesHaveBalls \"+BallI\"\n", {"t.rows:1: A: Item has no progress flag doesHaveBalls"}},
      {restorers,
       "A doesHaveBall counter=f \"+BallI\"\n",
       {"t.rows:1: A: 'counter=f': expected counter=d, counter=e or sets, once each"}},
      {restorers,
       "A doesHaveBall sets sets \"+BallI\"\n",
       {"t.rows:1: A: 'sets': expected counter=d, counter=e or sets, once each"}},
      {restorers,
       "A doesHaveBall \"+BallI >X\"\n",
       {"t.rows:1: A: '>X': expected '>Step:SECONDS', SECONDS at least 0.001"}},
      {restorers,
       "A doesHaveBall \"+BallI\"\nA doesHaveIre \"+IreI\"\n",
       {"t.rows:2: A is given twice (first at t.rows:1)"}},
      {families, "Ball group=Ire\nIre slot=1\n", {"t.rows:1: Ball: slot= is missing"}},
      {families, "Ball slot=5\n", {"t.rows:1: Ball: 'slot=5': the slot is 1, 2, 3 or 4"}},
      {families, "Ball slot=1 slot=2\n", {"t.rows:1: Ball: slot is given twice"}},
      {families, "Balls slot=1\n", {"t.rows:1: Balls: Item has no progress flag doesHaveBalls"}},
      {families, "Ball slot=1 group=Ire\n", {"t.rows:1: 'group=Ire': no item Ire in this file"}},
      {families, "Ball slot=1 group=,Ire\nIre slot=1\n", {"t.rows:1: Ball: an empty name in ',Ire'"}},
      {families,
       "Ball slot=1 takes\n",
       {"t.rows:1: Ball: 'takes': expected slot=N, group=A,B,..., take or open=A,B,..."}},
      {families, "Ball slot=1\nBall slot=2\n", {"t.rows:2: Ball is given twice (first at t.rows:1)"}},
      {families, "  Ball slot=1\n", {"t.rows:1: expected STEM slot=N [group=A,B,...] [take] [open=A,B,...]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    eng::LoadReport report;
    EXPECT_FALSE(c.read(c.text, "t.rows", Item::ProgressFlags(), &report));
    EXPECT_EQ(report.errors, c.errors);
  }
}

TEST(HintRows, AStepTakesItsTextsAndAPictureAnswer) {
  eng::LoadReport report;
  HintTable t;
  // The list { "f1", "f2" } stands in place of the game's flags, so steps can use short names.
  // Hint lines join with nothing between them, and the done line stands outside any step.
  ASSERT_TRUE(ReadHintRows(
      "step f1\n  hint \"一つ、\"\n  hint \"二つ\"\n  answer \"答え\"\nstep f2\n  hint \"絵\"\n  answer picture\n"
      "done \"おわり\"\n",
      "t.txt", {"f1", "f2"}, &t, &report))
      << report.errors.front();
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_STREQ(t.rows[0].flag, "f1");
  EXPECT_STREQ(t.rows[0].hint, "一つ、二つ");
  EXPECT_STREQ(t.rows[0].answer, "答え");
  EXPECT_FALSE(t.rows[0].picture);
  // A picture answer leaves the text empty rather than null, so the picture field is what tells it
  // apart.
  EXPECT_STREQ(t.rows[1].answer, "");
  EXPECT_TRUE(t.rows[1].picture);
  EXPECT_EQ(t.allDone, "おわり");
}

TEST(HintRows, ABrokenStepIsToldAtItsLine) {
  const std::string done = "done \"x\"\n";
  // A done line without its text gives one error, not a second one for done being missing. A step
  // lacking a hint or an answer is told at the step's own line, because no line of its own is at
  // fault.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {done + "hint \"a\"\n", {"t.txt:2: expected 'step FLAG' or 'done \"TEXT\"', found 'hint'"}},
      {done + "  hint \"a\"\n", {"t.txt:2: an indented line with no step above it"}},
      {done + "step f9\n  hint \"a\"\n  answer \"b\"\n", {"t.txt:2: step f9: Item has no progress flag of that name"}},
      {done + "step f1\n  hint \"a\"\n  answer \"b\"\nstep f1\n  hint \"a\"\n  answer \"b\"\n",
       {"t.txt:5: step f1 is given twice (first at t.txt:2)"}},
      {done + "step f1\n  answer \"b\"\n", {"t.txt:2: step f1: no hint line under it"}},
      {done + "step f1\n  hint \"a\"\n", {"t.txt:2: step f1: no answer line under it"}},
      {done + "step f1\n  hint a\n  answer \"b\"\n",
       {"t.txt:3: step f1: expected 'hint \"TEXT\"' or 'answer \"TEXT\"'"}},
      {done + "step f1\n  hint \"a\"\n  answer picture\n  answer \"b\"\n",
       {"t.txt:5: step f1: a picture answer has no text lines"}},
      {"step f1\n  hint \"a\"\n  answer \"b\"\n",
       {"t.txt:1: no done \"TEXT\" line (what the panels say once every step is done)"}},
      {done + done, {"t.txt:2: done is given twice"}},
      {"done\n", {"t.txt:1: expected done \"TEXT\""}},
  };
  for (const auto& [text, errors] : cases) {
    SCOPED_TRACE(text);
    eng::LoadReport report;
    HintTable t;
    // Only f1 is a known flag here, which is what makes step f9 an error.
    EXPECT_FALSE(ReadHintRows(text, "t.txt", {"f1"}, &t, &report));
    EXPECT_EQ(report.errors, errors);
  }
}

// The scene's own rows and texts read clean: the story's 43 steps, the picture answer among them.
TEST(HintRows, TheScenesHintsReadClean) {
  // Must be an ASSERT: the lines below index row 12, which has to exist. Rows keep the file's
  // order, so a step added before that one moves the index as well as the count.
  ASSERT_EQ(HintRows().size(), 43u);
  EXPECT_STREQ(HintRows()[12].flag, "doesHaveTuma");
  EXPECT_TRUE(HintRows()[12].picture);
  EXPECT_FALSE(Item::ItemRows().empty());
}
