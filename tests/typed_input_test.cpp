// What a paste and a dropped file type: the clipboard's first line of printable ASCII, and
// the DOS path of the file when the file-name field holds it whole.
#include "host/screen/typed_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dosfs.h"
#include "machine/keyboard.h"
#include "temp_folder.h"

namespace {

struct PasteCase {
  std::string name;
  std::string clipboard;
  std::string typed;
};

TEST(TypedInput, APasteTypesItsFirstLineOfPrintableAscii) {
  const std::vector<PasteCase> cases{
      {"one line", "NOTES.TXT", "NOTES.TXT"},
      {"up to a line feed", "NOTES.TXT\nLETTER.TXT", "NOTES.TXT"},
      {"up to a carriage return", "C:\\TMP\\A.TXT\r\n", "C:\\TMP\\A.TXT"},
      {"a line end first", "\nNOTES.TXT", ""},
      {"tabs and other control bytes skipped", "NO\tTES\x01.TXT\x7f", "NOTES.TXT"},
      {"bytes above 127 skipped", "caf\xc3\xa9.txt", "caf.txt"},
      {"nothing", "", ""},
      {"cut at 255", std::string(300, 'a'), std::string(255, 'a')},
      {"cut at 255 printable ones", std::string(10, '\t') + std::string(260, 'b'),
       std::string(255, 'b')},
  };
  for (const PasteCase& c : cases) {
    EXPECT_EQ(PastedText(c.clipboard), c.typed) << c.name;
    // A large clipboard arrives in pieces: wherever they are cut, the same text is typed.
    for (size_t cut = 0; cut <= c.clipboard.size(); ++cut) {
      PasteText paste;
      paste.Take(std::string_view(c.clipboard).substr(0, cut));
      paste.Take(std::string_view(c.clipboard).substr(cut));
      EXPECT_EQ(paste.Text(), c.typed) << c.name << ", cut at " << cut;
    }
  }
}

// A paste is known whole at its first line end or its 255th character, whatever follows.
TEST(TypedInput, APasteInPiecesIsWholeAtItsFirstLineEndOrItsLimit) {
  struct WholeCase {
    std::string name;
    std::vector<std::string> pieces;
    bool whole;
    std::string typed;
  };
  const std::vector<WholeCase> cases{
      {"a line with no end yet", {"NOTES", ".TXT"}, false, "NOTES.TXT"},
      {"a line end in the second piece", {"NOTES", ".TXT\nLETTER.TXT", "MORE"}, true, "NOTES.TXT"},
      {"255 characters",
       {std::string(200, 'a'), std::string(55, 'a')},
       true,
       std::string(255, 'a')},
      {"254 characters and control bytes",
       {std::string(254, 'a') + "\t\x01"},
       false,
       std::string(254, 'a')},
      {"a line end after 255 characters",
       {std::string(255, 'a'), "\n", std::string(3'000'000, 'b')},
       true,
       std::string(255, 'a')},
  };
  for (const WholeCase& c : cases) {
    PasteText paste;
    for (const std::string& piece : c.pieces) paste.Take(piece);
    EXPECT_EQ(paste.Whole(), c.whole) << c.name;
    EXPECT_EQ(paste.Text(), c.typed) << c.name;
  }
}

TEST(TypedInput, ADroppedFileTypesItsDosPathWhenTheFieldHoldsIt) {
  TempFolder folder;
  folder.Folder("drive/ESSAYS");
  folder.File("drive/ESSAYS/LETTER.TXT", "Dear Anna\r\n");
  folder.File("drive/ESSAYS/a long name.text", "x");
  // C:\FOLDER01\FOLDER02\FOLDER03\ is 30 characters.
  const std::string deep = "drive/FOLDER01/FOLDER02/FOLDER03/";
  folder.Folder(deep);
  // The 30 characters of the folder and the 5 of A.TXT make 35, which still fits the field. AB.TXT
  // makes 36 and gives nullopt: a path that is too long is refused whole, not cut.
  folder.File(deep + "A.TXT", "x");
  folder.File(deep + "AB.TXT", "x");
  folder.File("outside.txt", "x");
  ResetDosFs();
  // DroppedPath is given the host path alone, so the drive has to be mapped before the first call.
  // outside.txt lies beside the mapped folder, not in it.
  ASSERT_TRUE(MapDrive('C', folder.Path("drive")));
  struct DropCase {
    std::string name;
    std::string hostPath;
    std::optional<std::string> typed;
  };
  const std::vector<DropCase> cases{
      {"a file", folder.Path("drive/ESSAYS/LETTER.TXT"), "C:\\ESSAYS\\LETTER.TXT"},
      {"a long host name, by its 8.3 name", folder.Path("drive/ESSAYS/a long name.text"),
       "C:\\ESSAYS\\ALONGN~1.TEX"},
      {"a folder", folder.Path("drive/ESSAYS"), "C:\\ESSAYS"},
      {"a path as long as the field", folder.Path(deep + "A.TXT"),
       "C:\\FOLDER01\\FOLDER02\\FOLDER03\\A.TXT"},
      {"a path longer than the field", folder.Path(deep + "AB.TXT"), std::nullopt},
      {"no drive reaches it", folder.Path("outside.txt"), std::nullopt},
      {"it does not exist", folder.Path("drive/ESSAYS/GONE.TXT"), std::nullopt},
  };
  for (const DropCase& c : cases) EXPECT_EQ(DroppedPath(c.hostPath), c.typed) << c.name;
}

TEST(TypedInput, TypedTextWaitsInTheQueueInOrder) {
  ClearKeyboard();
  QueueText("C:\\A.TXT");
  EXPECT_EQ(QueuedKeystrokes(), 8u);
  // The 8 characters are counted in the queue first, then handed on for the loop, which ends at
  // the first 0 from KeystrokesWaiting.
  MoveQueuedKeystrokes();
  std::string read;
  while (KeystrokesWaiting() > 0) read += static_cast<char>(ReadKey());
  EXPECT_EQ(read, "C:\\A.TXT");
  ClearKeyboard();
}

// The page's text field and the window's text events hand over UTF-8: a character with no
// keystroke here is dropped whole, and the rest queue in order.
TEST(TypedInput, ATextInputTypesItsPrintableAsciiAndDropsTheRest) {
  struct TypedCase {
    std::string name;
    std::string typed;
    std::string read;
  };
  const std::vector<TypedCase> cases{
      {"a name", "letter.txt", "letter.txt"},
      {"blanks and punctuation", "C:\\MY FILES\\A~1.TXT", "C:\\MY FILES\\A~1.TXT"},
      {"an accented letter, two bytes", "caf\xc3\xa9.txt", "caf.txt"},
      {"a Japanese letter, three bytes",
       "\xe6\x97\xa5"
       "A",
       "A"},
      {"an emoji, four bytes",
       "\xf0\x9f\x98\x80"
       "B",
       "B"},
      {"control characters and DEL", "a\tb\nc\rd\x7f", "abcd"},
      {"nothing", "", ""},
  };
  for (const TypedCase& c : cases) {
    ClearKeyboard();
    QueueTypedText(c.typed);
    // The BIOS buffer holds 15 keystrokes; the rest wait in the queue for room.
    std::string read;
    for (MoveQueuedKeystrokes(); KeystrokesWaiting() > 0; MoveQueuedKeystrokes()) {
      read += static_cast<char>(ReadKey());
    }
    EXPECT_EQ(read, c.read) << c.name;
  }
  ClearKeyboard();
}

}  // namespace
