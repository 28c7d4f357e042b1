#include "window/about_text.h"

#include <array>
#include <string_view>

#include "text/program_texts.h"
#include "window/web_links.h"

namespace velmarine::window {

using text::WindowTitle;

std::string AboutTitle() { return "About " + WindowTitle(); }

std::string AboutText() {
  static constexpr std::array<std::string_view, 17> kPieces = {
      "The tool will display ALL entries on the D64 file image, even deleted\n",
      "and scratched ones etc. This is because the tool is supposed to be a archive\n",
      "tool too, and thus enabling to show deleted files that could be restored. My\n",
      "oh my, the treasures you'll find on your disks you thought were lost forever!\n\n",
      "The files will be marked in the filetype area with '---' to easier see them apart from the rest.\n\n",
      "Then use the splendid disk tools of your emulator and try rescue the files!\n\n",
      "Export Options:\n",
      "------------------------------------\n",
      "1: Export the D64 contents as PNG images\n",
      "    (for use on web sites for instance)\n\n",
      "2: Export the D64 contents as CSV formatted text file\n",
      "    (for import into Excel or similar)\n\n",
      "3: Export the D64 contents as TXT file only,\n",
      "this will enable you to quickly view/search your disks\n\n",
      "4: Export the D64 contents as a A4 PDF file\n",
      "    (for printout purposes and for gluing onto 5.25 covers)\n\n",
      "Now go get some cool authentic C64 recordings from my Tunecairn archive:\n",
  };
  std::string text;
  for (const std::string_view piece : kPieces) text += piece;
  text += WebLinks::kArchiveHost;
  text += '\n';
  return text;
}

}  // namespace velmarine::window
