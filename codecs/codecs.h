// Image codecs: the decoders behind the image filters of PDF that need
// more than a byte-stream filter. Each takes the encoded bytes and gives
// samples in memory; colour spaces, Decode arrays and masks are the
// renderer's business.
#pragma once

#include "codecs/ccitt_decoder.h"
#include "codecs/jbig2_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpx_decoder.h"
