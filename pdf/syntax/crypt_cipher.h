// The stored form of encrypted strings and stream data: RC4 bytes, or an
// AES initialisation vector followed by padded CBC blocks.
#pragma once

#include <string>
#include <string_view>

#include "pdf/syntax/crypt.h"

namespace quarvel::pdf::crypt {

std::string DecryptData(TPDFEncryptionAlgorithm algorithm, std::string_view key,
                        std::string_view data);

std::string EncryptData(TPDFEncryptionAlgorithm algorithm, std::string_view key,
                        std::string_view data, const TAESInitVector& iv);

}  // namespace quarvel::pdf::crypt
