#include "core/sim/lzma_codec.h"

#include <lzma.h>
#include <stdexcept>

namespace nolt::sim
{
namespace
{

std::string lzma_error(const char *what, lzma_ret r)
{
    return std::string(what) + " (lzma error " + std::to_string(r) + ")";
}

// Runs a prepared stream over the whole input and collects the output.
Bytes run(lzma_stream &strm, const uint8_t *in, size_t in_len, const char *what)
{
    Bytes out;
    uint8_t buf[16384];
    strm.next_in = in;
    strm.avail_in = in_len;
    for (;;) {
        strm.next_out = buf;
        strm.avail_out = sizeof(buf);
        lzma_ret r = lzma_code(&strm, LZMA_FINISH);
        out.insert(out.end(), buf, buf + (sizeof(buf) - strm.avail_out));
        if (r == LZMA_STREAM_END)
            return out;
        if (r != LZMA_OK) {
            lzma_end(&strm);
            throw std::runtime_error(lzma_error(what, r));
        }
        if (strm.avail_in == 0 && strm.avail_out != 0) {
            // All input consumed, no progress, no end marker: the stream is cut short.
            lzma_end(&strm);
            throw std::runtime_error(std::string(what) + " (truncated stream)");
        }
    }
}

} // namespace

Bytes lzma_compress(const std::string &data, LzmaContainer container, uint32_t preset)
{
    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_ret r;
    if (container == LzmaContainer::Xz) {
        r = lzma_easy_encoder(&strm, preset, LZMA_CHECK_CRC32);
    } else {
        lzma_options_lzma opts;
        if (lzma_lzma_preset(&opts, preset))
            throw std::runtime_error("unsupported LZMA preset " + std::to_string(preset));
        r = lzma_alone_encoder(&strm, &opts);
    }
    if (r != LZMA_OK)
        throw std::runtime_error(lzma_error("cannot start the LZMA encoder", r));
    Bytes out =
        run(strm, reinterpret_cast<const uint8_t *>(data.data()), data.size(), "LZMA compression failed");
    lzma_end(&strm);
    return out;
}

std::string lzma_decompress(const Bytes &data)
{
    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_ret r = lzma_auto_decoder(&strm, UINT64_MAX, 0);
    if (r != LZMA_OK)
        throw std::runtime_error(lzma_error("cannot start the LZMA decoder", r));
    Bytes out = run(strm, data.data(), data.size(), "corrupt LZMA data");
    lzma_end(&strm);
    return to_string(out);
}

} // namespace nolt::sim
