#pragma once

#include "platform/profile/ProfileLines.h"

#include <cstddef>
#include <string_view>

// How a search takes a profile text that arrives piece by piece; not part of the
// platform's interface.
namespace platform::profile_text {

// The lines of a profile text that arrives piece by piece, handed whole to a
// search (ProfileValueSearch, SectionCapture) so that the searches differ only
// in what they do with a line: a first piece that may be the start of a
// byte-order mark is held back and the mark skipped; of a line that a piece ends
// in, either the start is carried over to the next piece (it may still matter)
// or the rest is passed over (it cannot). A `search` offers:
//   std::size_t next(std::string_view text, std::size_t position, std::size_t &tail)
//     the start of the next line at or after the line start `position` that may
//     matter to it, found as nextSectionLine finds one: npos when `text` holds
//     none, `tail` then the start of an unfinished last line that may still
//     matter, else npos;
//   void pass(std::string_view bytes)
//     the bytes passed over before each line handed, in the order of the text;
//   bool take(std::string_view text, const Line &line)
//     a whole line that may matter, of `text`; true once the answer is known;
//   bool end()
//     the text has ended: the search settles its answer and returns true.
class StreamedLines
{
public:
    // Goes on with `text`, the bytes of the profile text that follow those
    // consumed so far, `complete` when they run to its end. Returns true once the
    // search knows its answer (always when `complete`); otherwise the caller
    // drops the first consumed() bytes of `text` and calls again with the rest
    // and more.
    template <typename Search> bool feed(std::string_view text, bool complete, Search &search)
    {
        consumed_ = 0;
        std::size_t position = 0;
        if (!started_) {
            if (!complete && text.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(text))
                return false;
            started_ = true;
            position = textStart(text);
        }
        if (inLine_) {
            const std::size_t next = nextLineStart(text, 0);
            if (next == std::string_view::npos) {
                search.pass(text);
                consumed_ = text.size();
                return complete && search.end();
            }
            search.pass(text.substr(0, next));
            position = next;
            inLine_ = false;
        }
        for (;;) {
            std::size_t tail = 0;
            const std::size_t start = search.next(text, position, tail);
            if (start == std::string_view::npos) {
                if (complete) {
                    search.pass(text.substr(position));
                    return search.end();
                }
                inLine_ = tail == std::string_view::npos;
                consumed_ = inLine_ ? text.size() : tail;
                search.pass(text.substr(position, consumed_ - position));
                return false;
            }
            search.pass(text.substr(position, start - position));
            const Line line = lineAt(text, start);
            if (!complete && !line.ended) {
                consumed_ = start;
                return false;
            }
            if (search.take(text, line))
                return true;
            position = line.end;
        }
    }

    std::size_t consumed() const { return consumed_; }

private:
    bool started_ = false; // the byte-order mark has been looked for
    bool inLine_ = false;  // the rest of the current line cannot matter
    std::size_t consumed_ = 0;
};

} // namespace platform::profile_text
