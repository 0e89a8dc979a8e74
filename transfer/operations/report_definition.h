// What makes a file a layout file of this program: at least one line as a save writes
// it. A file of other lines alone (a letter, an undo record picked by mistake) is refused
// before anything is written, rather than loaded as slots with empty names; a file with
// one such line among others loads as the host loads it, odd lines included.
#pragma once

#include <string>
#include <string_view>

#include "exception.h"

namespace tw {

// A line (without its line end) as a save writes it: eight fields, each in double quotes,
// one from the next by a comma, the first the number of a slot from 0 to 37. A field may
// hold the separator itself (a caption may), so the line may hold more than seven.
bool IsEntryLine(std::string_view line);

// A file with lines and none of them an entry line. The message names the file, or
// standard input where the name is empty.
class ENotReportDefinition : public Exception {
  public:
    explicit ENotReportDefinition(const std::string& fileName);
};

}  // namespace tw
