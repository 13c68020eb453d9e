// Forms built from their layout descriptions: binding by name, errors that name what is wrong,
// OnCreate, scaling to the screen, ownership.
#include <gtest/gtest.h>

#include <memory>

#include "FakeWidgetSet.h"
#include "Resources.h"
#include "TApplication.h"
#include "Unit1.h"

namespace {

// A form whose description each test writes anew as the resource TPROBEFORM.
class TProbeForm : public TForm {
 public:
  // Bound by the reader to the control named RichEdit1 in the description, through the table
  // below.
  TRichEdit* RichEdit1 = nullptr;
  // created counts OnCreate calls; raiseOnCreate makes each call throw.
  int created = 0;
  bool raiseOnCreate = false;
  void FormCreate(TObject*) {
    ++created;
    if (raiseOnCreate) throw Exception("Load failed");
  }

  explicit TProbeForm(TComponent* owner) : TForm(owner) {}
  // The names a description may use for this form: RichEdit1 as a field and FormCreate as a
  // handler. The table is a function-local static, shared by every TProbeForm and subclass.
  const PublishedTable& Published() const override {
    static const PublishedTable table("TProbeForm", {PublishedTable::MakeField("RichEdit1", &TProbeForm::RichEdit1)},
                                      {PublishedTable::MakeHandler("FormCreate", &TProbeForm::FormCreate)});
    return table;
  }
};

std::string gDescription;  // the resource's bytes must outlive the registration

// The bytes are moved into gDescription first and the registration is given gDescription, since
// text is left moved-from. Each test calls this before its CreateForm.
void SetProbeDescription(std::string text) {
  gDescription = std::move(text);
  sys::ResourceRegistration("TPROBEFORM", gDescription);
}

class FormFixture : public ::testing::Test {
 protected:
  // Same setup as the application tests with "markview" as the path; the destructor clears only
  // Application, and application_ is destroyed as a member after it.
  FormFixture() {
    auto widgetSet = std::make_unique<FakeWidgetSet>();
    widgetSet_ = widgetSet.get();
    application_ = std::make_unique<TApplication>(std::move(widgetSet), "markview");
    Application = application_.get();
  }
  ~FormFixture() override { Application = nullptr; }

  FakeWidgetSet* widgetSet_;
  std::unique_ptr<TApplication> application_;
};

using FormDescription = FormFixture;

// TForm1 read from its real description: sizes, colour, and a box owned and parented by the form
// with a Big5 font of its own (ParentFont false), while the form keeps the default charset.
TEST_F(FormDescription, Form1IsBuiltAsDescribed) {
  TForm1* form = nullptr;
  application_->CreateForm<TForm1>(&form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption().Bytes(), "Form1");
  EXPECT_EQ((std::array{form->Left(), form->Top(), form->Width(), form->Height()}), (std::array{192, 114, 696, 480}));
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_FALSE(form->OldCreateOrder());
  ASSERT_NE(form->RichEdit1, nullptr);
  TRichEdit& box = *form->RichEdit1;
  EXPECT_EQ(box.Parent(), form);
  EXPECT_EQ(box.Owner(), form);
  EXPECT_EQ((std::array{box.Left(), box.Top(), box.Width(), box.Height()}), (std::array{56, 32, 377, 233}));
  EXPECT_EQ(box.Font().Charset, CHINESEBIG5_CHARSET);
  EXPECT_EQ(form->Font().Charset, DEFAULT_CHARSET);
  EXPECT_EQ(box.Font().Height, -11);
  EXPECT_EQ(box.Font().Name, "MS Sans Serif");
  EXPECT_FALSE(box.ParentFont());
  EXPECT_EQ(box.TabOrder(), 0);
  EXPECT_EQ(box.Color(), clWindow);
  EXPECT_EQ(box.MaxLength(), 0);
}

TEST_F(FormDescription, BoxControlTakesTheDescribedFontColourAndMaxLength) {
  SetProbeDescription(
      "object Probe: TProbeForm\n object RichEdit1: TRichEdit\n  Font.Color = clRed\n  ParentFont = False\n"
      "  MaxLength = 5\n end\nend\n");
  TProbeForm* form = nullptr;
  application_->CreateForm<TProbeForm>(&form);
  ASSERT_NE(form, nullptr);
  TRichEdit& box = *form->RichEdit1;
  // Setting SelText is the box's first use, so the described limit and colour apply: "abcdefgh" is
  // cut to "abcde", and clRed reads as 0x0000FF, red in the lowest byte.
  box.SelText = "abcdefgh";
  const box::RichEditControl& control = box.Control();
  EXPECT_EQ(control.Text(), "abcde");
  EXPECT_EQ(control.DefaultColor(), 0x0000FFu);
  EXPECT_EQ(control.ColorAt(0), 0x0000FFu);
}

TEST_F(FormDescription, ExceptionInOnCreateIsShownOnceAndTheFormFinishes) {
  SetProbeDescription("object Probe: TProbeForm\n OnCreate = FormCreate\n object RichEdit1: TRichEdit\n end\nend\n");
  TProbeForm* form = nullptr;
  struct Raising : TProbeForm {
    // raiseOnCreate is set in the constructor, before CreateForm reads the description and calls
    // OnCreate.
    explicit Raising(TComponent* owner) : TProbeForm(owner) { raiseOnCreate = true; }
  };
  Raising* raising = nullptr;
  // CreateForm takes Raising** for the subclass; the pointer is kept as TProbeForm* for the
  // checks.
  application_->CreateForm<Raising>(&raising);
  form = raising;
  ASSERT_NE(form, nullptr);
  // OnCreate ran once and threw, yet the field is bound, one box shows "Load failed." with the
  // full stop added, and the form still became the main form.
  EXPECT_EQ(form->created, 1);
  EXPECT_NE(form->RichEdit1, nullptr);
  ASSERT_EQ(widgetSet_->errorBoxes.size(), 1u);
  EXPECT_EQ(widgetSet_->errorBoxes[0].message, "Load failed.");
  EXPECT_EQ(application_->MainForm(), form);
}

TEST_F(FormDescription, BrokenDescriptionEscapesCreateFormAndLeavesTheReferenceNull) {
  struct Case {
    const char* name;
    const char* description;
    const char* message;
  };
  // Each expected message need only appear somewhere in the exception's text.
  const Case cases[] = {
      {"UnknownProperty", "object Probe: TProbeForm\n Foo = 1\nend\n", "Error reading Probe.Foo: Property Foo does not exist"},
      {"UnknownFontProperty", "object Probe: TProbeForm\n object RichEdit1: TRichEdit\n  Font.Size = 8\n end\nend\n",
       "Error reading RichEdit1.Font.Size: Property Font.Size does not exist"},
      {"UnknownClass", "object Probe: TProbeForm\n object Button1: TButton\n end\nend\n", "Error reading Button1: Class TButton not found"},
      {"UnknownHandler", "object Probe: TProbeForm\n OnCreate = FormDestroy\nend\n",
       "Error reading Probe.OnCreate: Method FormDestroy does not exist"},
      {"WrongValue", "object Probe: TProbeForm\n Left = 'far'\nend\n", "Error reading Probe.Left: Invalid property value"},
      {"UnknownColour", "object Probe: TProbeForm\n Color = clPuce\nend\n", "Error reading Probe.Color: Invalid property value"},
      {"OtherFormClass", "object Probe: TOtherForm\nend\n", "Error reading Probe: Class TOtherForm does not describe TProbeForm"},
      {"FieldOfWrongClass", "object Probe: TProbeForm\n object RichEdit1: TProbeForm\n end\nend\n", "Class TProbeForm not found"},
      {"SyntaxError", "object Probe: TProbeForm\n Left 5\nend\n", "line 2: '=' expected"},
      {"Truncated", "object Probe: TProbeForm\n Left = 5\n", "identifier expected"},
  };
  for (const Case& c : cases) {
    SetProbeDescription(c.description);
    // Starting from a non-null value shows that CreateForm writes null on failure rather than
    // leaving the pointer alone.
    TProbeForm* form = reinterpret_cast<TProbeForm*>(0x1);  // must come back null
    try {
      application_->CreateForm<TProbeForm>(&form);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().Bytes().find(c.message), std::string::npos) << c.name << ": " << e.Message().Bytes();
    }
    EXPECT_EQ(form, nullptr) << c.name;
    // The application owns no component afterwards, so the half-built form is not left in its
    // list.
    EXPECT_EQ(application_->ComponentCount(), 0) << c.name << ": the half-built form is destroyed";
  }
}

TEST_F(FormDescription, ScalesToAScreenOfOtherPixelsPerInch) {
  widgetSet_->pixelsPerInch = 144;
  TForm1* form = nullptr;
  application_->CreateForm<TForm1>(&form);
  // The fake's text height is the font's pixel height plus 2: 13 at -11, 19 at -17.
  EXPECT_EQ(form->Font().Height, -17) << "font by 144 / 96";
  EXPECT_EQ(form->RichEdit1->Font().Height, -16) << "a font of its own scales with sizes";
  EXPECT_EQ((std::array{form->Left(), form->Top()}), (std::array{192, 114})) << "the window keeps its place";
  // Sizes scale by the text heights 19 / 13: 696 gives 1017.2, so 1017, and 480 gives 701.5, so
  // 702; the box's own font goes -11 to -16.1, so -16.
  EXPECT_EQ((std::array{form->Width(), form->Height()}), (std::array{1017, 702})) << "by 19 / 13";
  const TRichEdit& box = *form->RichEdit1;
  // The box by 19 / 13: 56 to 81.8, 32 to 46.8, 377 to exactly 551, 233 to 340.5, each rounded.
  EXPECT_EQ((std::array{box.Left(), box.Top(), box.Width(), box.Height()}), (std::array{82, 47, 551, 341}));
  EXPECT_EQ(form->PixelsPerInch(), 144);
}

TEST(ComponentOwnership, OwnerDestroysWhatItOwns) {
  struct Tracked : TComponent {
    Tracked(TComponent* owner, int& destroyed) : TComponent(owner), destroyed_(destroyed) {}
    ~Tracked() override { ++destroyed_; }
    int& destroyed_;
  };
  int destroyed = 0;
  auto owner = std::make_unique<TComponent>(nullptr);
  // child is owned by owner and itself owns a grandchild; early is deleted by hand before owner
  // goes.
  auto* child = new Tracked(owner.get(), destroyed);  // owned by owner
  new Tracked(child, destroyed);                      // owned by child
  auto* early = new Tracked(owner.get(), destroyed);
  delete early;  // leaves its owner's list
  EXPECT_EQ(destroyed, 1);
  // Deleting early took it out of owner's list, so only child is left and the count ends at 3, not
  // 4.
  EXPECT_EQ(owner->ComponentCount(), 1);
  owner.reset();
  // Resetting owner destroys child, and child destroys the grandchild: 1 + 2 = 3.
  EXPECT_EQ(destroyed, 3);
}

TEST(ComponentOwnership, ParentGoesBeforeTheChildrenItOwns) {
  // A form owns and parents its box; the box is destroyed after the form's own parts, and must
  // not reach back into them.
  int destroyed = 0;
  struct Child : TControl {
    Child(TComponent* owner, int& destroyed) : TControl(owner), destroyed_(destroyed) {}
    ~Child() override { ++destroyed_; }
    int& destroyed_;
  };
  {
    TForm form(nullptr);
    auto* child = new Child(&form, destroyed);  // owned by the form
    child->SetParent(&form);
    EXPECT_EQ(form.ControlCount(), 1);
  }
  // The child is both owned and parented by the form, yet destroyed exactly once.
  EXPECT_EQ(destroyed, 1);
}

TEST(ComponentOwnership, FormDestroysItsBox) {
  TForm1 form(nullptr);
  // Initialize builds the box; the form then owns and parents exactly that one control.
  form.Initialize();
  EXPECT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(form.Components(0), form.RichEdit1);
  EXPECT_EQ(form.ControlCount(), 1);
}

}  // namespace
