// The main window and its creation handler, which loads 1.txt into the box.
#include "Unit1.h"

#include "Resources.h"
#include "Unit1.dfm.h"
#include "TextModeReader.h"

TForm1* Form1 = nullptr;

namespace {
const sys::ResourceRegistration kDescription("TFORM1", {kTForm1Description, kTForm1DescriptionSize});
}

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

const PublishedTable& TForm1::Published() const {
  static const PublishedTable table("TForm1", {PublishedTable::MakeField("RichEdit1", &TForm1::RichEdit1)},
                                    {PublishedTable::MakeHandler("FormCreate", &TForm1::FormCreate)});
  return table;
}

// 1.txt is read as a text-mode stream from the current folder; a file that is missing or cannot
// be read leaves the box empty, and nothing is reported.
void TForm1::FormCreate(TObject* /*Sender*/) {
  sys::TextModeReader input("1.txt");
  LoadMarkedText(input, *RichEdit1);
}  // input is closed here, also when an exception passes through
