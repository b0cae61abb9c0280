#pragma once

#include <sndfile.h>

#include <memory>

/** An open libsndfile file, closed when it goes. For a file being written, closing it
    explicitly (sf_close on release()) is how a failed final write is noticed. */
struct SndfileCloser
{
    void operator() (SNDFILE* file) const noexcept { sf_close (file); }
};

using SndfilePointer = std::unique_ptr<SNDFILE, SndfileCloser>;
