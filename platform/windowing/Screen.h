#pragma once

namespace windowing {

// The size of the primary screen in twips. Window positions (Form::Left, Top) are
// counted from its top-left corner, so half these sizes is its centre. Throw
// platform::Error when there is no screen.
float ScreenWidth();
float ScreenHeight();

} // namespace windowing
