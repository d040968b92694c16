// libsndfile's MP3 decoder (mpg123) writes its notes on damaged frames
// ("Note: Illegal Audio-MPEG-Header ...") straight to standard error, where
// they would mix with the game's lines on the screen, and it cannot be asked
// not to. While a decoder call runs, standard error goes to a file in memory;
// afterwards the decoder's lines become notes (the trace's, when it is on)
// and any other line goes on to standard error as it was.
#pragma once

namespace platform {

// Held around each call into the decoder; calls on several threads may overlap.
class CatchDecoderNotes {
public:
    CatchDecoderNotes();
    ~CatchDecoderNotes();
    CatchDecoderNotes(const CatchDecoderNotes&) = delete;
    CatchDecoderNotes& operator=(const CatchDecoderNotes&) = delete;
};

}  // namespace platform
