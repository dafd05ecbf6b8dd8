// What a paste and a dropped file type: the clipboard's first line of printable ASCII, and
// the DOS path of the file when the file-name field holds it whole.
#include "host/typed_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

// The limit of 255 counts the characters kept, not the bytes read: in the last case the ten tabs
// are dropped and 255 of the 260 letters stay, where a limit on the input would leave 245. A line
// feed at the very start gives an empty text, since the first line is then empty and the second is
// not taken in its place.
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
  for (const PasteCase& c : cases) EXPECT_EQ(PastedText(c.clipboard), c.typed) << c.name;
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

}  // namespace
