#include "audio/acm_decoder_win.h"

// Order matters: mmreg.h and msacm.h need the types of windows.h and mmsystem.h.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "audio/byte_source.h"
#include "audio/mp3_reader.h"
#include "audio/pcm_wave_format_win.h"
#include "common/gbk_win.h"
#include "common/unique_handle_win.h"

namespace qom {
namespace {

// Frames handed to the codec per conversion: a few, so the codec is called
// seldom, while the buffers stay small and the same for any file length.
constexpr size_t kFramesPerConvert = 8;
// Room for a batch and for what the codec left unconsumed from the last one.
constexpr size_t kSourceCapacity = 2 * kFramesPerConvert * kMaxMp3FrameLength;
// Bounds the calls made to empty a codec that keeps returning full buffers.
constexpr int kMaxRoundsPerConvert = 64;

// Closing needs the header unprepared first; AcmStream::Close does that.
struct AcmStreamTraits {
  using Handle = HACMSTREAM;
  static Handle None() { return nullptr; }
  static bool Close(Handle stream) { return acmStreamClose(stream, 0) == MMSYSERR_NOERROR; }
};

// One ACM stream from MP3 to 16-bit PCM with its prepared header and
// buffers. Opened for the format of one frame; reopened when it changes.
class AcmStream {
 public:
  AcmStream() = default;
  ~AcmStream() { Close(); }
  AcmStream(const AcmStream&) = delete;
  AcmStream& operator=(const AcmStream&) = delete;

  bool Open(const Mp3FrameHeader& frame);
  void Close();
  PcmFormat Format() const { return _format; }

  // Queues a whole frame for the next conversion; false when there is no room.
  bool Add(const std::vector<uint8_t>& frame);
  // Converts what is queued and appends the PCM; false on a codec error.
  // At the end of the stream `last` flushes what the codec still holds.
  bool Convert(bool last, std::vector<int16_t>& pcm);

 private:
  UniqueHandle<AcmStreamTraits> _stream;
  ACMSTREAMHEADER _header{};
  bool _prepared = false;
  bool _started = false;
  PcmFormat _format;
  std::vector<uint8_t> _source;
  std::vector<uint8_t> _target;
  size_t _queued = 0;
};

bool AcmStream::Open(const Mp3FrameHeader& frame) {
  Close();
  MPEGLAYER3WAVEFORMAT mp3{};
  mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  mp3.wfx.nChannels = static_cast<WORD>(frame.channels);
  mp3.wfx.nSamplesPerSec = static_cast<DWORD>(frame.sampleRate);
  mp3.wfx.nAvgBytesPerSec = static_cast<DWORD>(frame.bitRate / 8);
  mp3.wfx.nBlockAlign = 1;
  mp3.wfx.wBitsPerSample = 0;
  mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  mp3.wID = MPEGLAYER3_ID_MPEG;
  mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  mp3.nBlockSize = static_cast<WORD>(frame.frameLength - (frame.padding ? 1 : 0));
  mp3.nFramesPerBlock = 1;
  mp3.nCodecDelay = 0;  // no samples to drop: every decoded sample is played

  WAVEFORMATEX pcm = PcmWaveFormat({frame.sampleRate, frame.channels});

  // Any codec that takes the format; one that cannot keep up with real
  // time is still far faster than playback needs.
  // A failed open may leave anything in its out-parameter: only a success
  // is kept.
  auto open = [&](DWORD flags) {
    HACMSTREAM stream = nullptr;
    if (acmStreamOpen(&stream, nullptr, reinterpret_cast<WAVEFORMATEX*>(&mp3), &pcm, nullptr, 0, 0,
                      flags) != MMSYSERR_NOERROR) {
      return false;
    }
    _stream.Reset(stream);
    return true;
  };
  if (!open(0) && !open(ACM_STREAMOPENF_NONREALTIME)) return false;
  // The codec's own estimate, but never less than the batch can give.
  DWORD targetBytes = 0;
  if (acmStreamSize(_stream.Get(), kSourceCapacity, &targetBytes, ACM_STREAMSIZEF_SOURCE) !=
      MMSYSERR_NOERROR) {
    targetBytes = 0;
  }
  // MPEG 1 frames decode to the most samples.
  const size_t batchBytes = 2 * kFramesPerConvert * kMp3SamplesPerFrameMpeg1 * pcm.nBlockAlign;
  _target.assign(std::max<size_t>(targetBytes, batchBytes), 0);
  _source.assign(kSourceCapacity, 0);
  _header = {};
  _header.cbStruct = sizeof _header;
  _header.pbSrc = _source.data();
  _header.cbSrcLength = static_cast<DWORD>(_source.size());
  _header.pbDst = _target.data();
  _header.cbDstLength = static_cast<DWORD>(_target.size());
  if (acmStreamPrepareHeader(_stream.Get(), &_header, 0) != MMSYSERR_NOERROR) {
    Close();
    return false;
  }
  _prepared = true;
  _format = PcmFormat{frame.sampleRate, frame.channels};
  return true;
}

void AcmStream::Close() {
  if (!_stream) return;
  if (_prepared) {
    // Unprepare wants the lengths it was prepared with.
    _header.cbSrcLength = static_cast<DWORD>(_source.size());
    _header.cbDstLength = static_cast<DWORD>(_target.size());
    acmStreamUnprepareHeader(_stream.Get(), &_header, 0);  // nothing to do if it fails
    _prepared = false;
  }
  _stream.Reset();
  _started = false;
  _queued = 0;
}

bool AcmStream::Add(const std::vector<uint8_t>& frame) {
  if (frame.size() > _source.size() - _queued) return false;
  std::memcpy(_source.data() + _queued, frame.data(), frame.size());
  _queued += frame.size();
  return true;
}

bool AcmStream::Convert(bool last, std::vector<int16_t>& pcm) {
  if (!_stream) return false;
  for (int round = 0; round < kMaxRoundsPerConvert; ++round) {
    // Nothing queued: what the codec still holds comes with the next batch
    // or the final flush.
    if (!last && _queued == 0) return true;
    DWORD flags = last ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN;
    if (!_started) flags |= ACM_STREAMCONVERTF_START;
    _header.cbSrcLength = static_cast<DWORD>(_queued);
    _header.cbDstLength = static_cast<DWORD>(_target.size());
    _header.cbSrcLengthUsed = 0;
    _header.cbDstLengthUsed = 0;
    if (acmStreamConvert(_stream.Get(), &_header, flags) != MMSYSERR_NOERROR) return false;
    _started = true;
    const size_t used = std::min<size_t>(_header.cbSrcLengthUsed, _queued);
    const size_t made = std::min<size_t>(_header.cbDstLengthUsed, _target.size()) & ~size_t{1};
    std::memmove(_source.data(), _source.data() + used, _queued - used);
    _queued -= used;
    const auto* samples = reinterpret_cast<const int16_t*>(_target.data());
    pcm.insert(pcm.end(), samples, samples + made / 2);
    // A full target may mean the codec holds more; otherwise it took what
    // it could from whole frames and the rest waits for the next batch.
    if (made < _target.size() && (used == 0 || _queued == 0)) return true;
    if (made == 0 && used == 0) return true;
  }
  return true;
}

// Decodes one file: the reader gives whole frames, the stream turns batches
// of them into PCM. Memory stays the same however long the file is.
class AcmDecoder final : public PcmDecoder {
 public:
  explicit AcmDecoder(std::unique_ptr<ByteSource> source) : _reader(std::move(source)) {}

  // Opens the codec for the first frame and decodes until the first PCM, so
  // that a file the codec cannot decode is refused here.
  bool Start();
  PcmFormat Format() const override { return _firstFormat; }
  bool Decode(PcmChunk& chunk) override;
  // Known once Start has read past the info frame to the first audio frame.
  std::optional<Mp3EncoderGap> EncoderGap() const override { return _reader.EncoderGap(); }

 private:
  bool DecodeMore(PcmChunk& chunk);
  void Step(std::vector<int16_t>& pcm);

  Mp3StreamReader _reader;
  AcmStream _stream;
  Mp3FrameHeader _streamFrame;  // the format the stream was opened for
  PcmFormat _firstFormat;
  Mp3Frame _frame;
  bool _frameWaiting = false;  // _frame was read but not yet queued
  bool _finished = false;
  PcmChunk _first;
  bool _firstWaiting = false;
};

bool AcmDecoder::Start() {
  if (!_reader.NextFrame(_frame)) return false;
  _frameWaiting = true;
  _streamFrame = _frame.header;
  if (!_stream.Open(_streamFrame)) return false;
  _firstFormat = _stream.Format();
  if (!DecodeMore(_first)) return false;
  _firstWaiting = true;
  return true;
}

bool AcmDecoder::Decode(PcmChunk& chunk) {
  if (_firstWaiting) {
    chunk = std::move(_first);
    _firstWaiting = false;
    return true;
  }
  return DecodeMore(chunk);
}

bool AcmDecoder::DecodeMore(PcmChunk& chunk) {
  while (!_finished) {
    chunk.format = _stream.Format();
    chunk.samples.clear();
    Step(chunk.samples);
    if (!chunk.samples.empty()) return true;
  }
  return false;
}

// Queues up to a batch of frames and converts them. At the end of the data,
// and before a frame of another rate or channel count, the codec is emptied;
// for the latter the stream is then opened again for the new format, and
// the PCM of the new format comes in the following chunks.
void AcmDecoder::Step(std::vector<int16_t>& pcm) {
  bool atEnd = false;
  bool formatChanges = false;
  size_t queued = 0;
  while (queued < kFramesPerConvert) {
    if (!_frameWaiting && !_reader.NextFrame(_frame)) {
      atEnd = true;
      break;
    }
    _frameWaiting = true;
    if (!SameStreamFormat(_frame.header, _streamFrame)) {
      formatChanges = true;
      break;
    }
    if (!_stream.Add(_frame.bytes)) break;  // full: convert first
    _frameWaiting = false;
    ++queued;
  }
  const size_t before = pcm.size();
  if (!_stream.Convert(false, pcm)) {
    _finished = true;
    return;
  }
  if (!atEnd && !formatChanges) {
    // A codec that neither takes more data nor gives any would stall here.
    if (queued == 0 && pcm.size() == before) _finished = true;
    return;
  }
  // A codec that holds nothing more may refuse the flush; that is no error.
  _stream.Convert(true, pcm);
  if (atEnd) {
    _finished = true;
    return;
  }
  _streamFrame = _frame.header;
  if (!_stream.Open(_streamFrame)) _finished = true;
}

// Opens the file for reading and lets others delete it meanwhile, as
// _wfopen would not: the clean-up of the sound library may delete a file
// that is playing, and the repetition in progress then still plays to its
// end while the next one finds no file.
std::FILE* OpenSharedForDelete(const std::string& path) {
  FileHandle handle(CreateFileW(WidenGbk(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle) return nullptr;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) return nullptr;
  handle.Release();  // the descriptor owns it now
  std::FILE* file = _fdopen(descriptor, "rb");  // now owns the descriptor and the handle
  if (!file) _close(descriptor);
  return file;
}

std::unique_ptr<PcmDecoder> OpenAcmDecoder(const std::string& path) {
  if (path.empty()) return nullptr;
  std::FILE* file = OpenSharedForDelete(path);
  if (!file) return nullptr;
  auto decoder = std::make_unique<AcmDecoder>(std::make_unique<FileByteSource>(file));
  if (!decoder->Start()) return nullptr;
  return decoder;
}

}  // namespace

PcmDecoderFactory AcmDecoderFactory() { return &OpenAcmDecoder; }

}  // namespace qom
