/*
 * Synthesises a sine tone, encodes it for one zone's codec and hands it to a stream session that a
 * runner carries. Each send first ends the previous run, then makes a new sender and waiter, and
 * returns a message when either is lacking. The session works on the sender owned here, so the
 * runner has to be gone before that sender is replaced or freed.
 */
#include "program/zone_test_tone.h"

#include <cmath>
#include <map>
#include <utility>

#include "audio/pcm.h"
#include "common/gbk_literals.h"
#include "common/timestamp.h"
#include "stream/stream_music.h"
#include "stream/stream_session.h"

namespace qom {
namespace {

constexpr double kToneHz = 1000.0;
constexpr double kToneLevel = 0.5;
constexpr int kFadeMs = 10;
constexpr int32_t kToneRate = 16000;  // G.722's rate; the others are resampled from it

StreamCodec CodecOf(ZoneCodec codec) {
  return codec == ZoneCodec::Pcma ? StreamCodec::Pcma : codec == ZoneCodec::G722 ? StreamCodec::G722 : StreamCodec::Pcmu;
}

}  // namespace

std::vector<int16_t> ZoneTestToneSamples(int32_t rate, int milliseconds) {
  // The product is taken in 64 bits so that a long tone does not overflow: 16000 * 2000 / 1000
  // gives 32000 samples, and the fade 160.
  const size_t count = static_cast<size_t>(int64_t{rate} * milliseconds / 1000);
  const size_t fade = static_cast<size_t>(int64_t{rate} * kFadeMs / 1000);
  std::vector<int16_t> samples(count);
  constexpr double kTwoPi = 6.283185307179586;
  for (size_t i = 0; i < count; ++i) {
    double gain = kToneLevel;
    if (i < fade) gain *= static_cast<double>(i) / static_cast<double>(fade);
    // Falls to zero at the last sample: with 32000 samples and a fade of 160, sample 31840 is the
    // first scaled, by 159/160. A fade of 0 never reaches the division.
    if (count - i <= fade) gain *= static_cast<double>(count - 1 - i) / static_cast<double>(fade);
    samples[i] = static_cast<int16_t>(std::lround(32767.0 * gain * std::sin(kTwoPi * kToneHz * static_cast<double>(i) / rate)));
  }
  return samples;
}

StreamZoneToneSender::StreamZoneToneSender(ZoneTestToneParts parts) : _parts(std::move(parts)) {}

StreamZoneToneSender::~StreamZoneToneSender() { End(); }

void StreamZoneToneSender::End() {
  if (_runner) {
    _runner->Stop();
    _runner->Join();
  }
  _runner.reset();
  _sender.reset();
}

void StreamZoneToneSender::Join() {
  if (_runner) _runner->Join();
}

std::optional<std::string> StreamZoneToneSender::SendTestTone(const Zone& zone, int milliseconds) {
  End();
  _sender = _parts.newSender ? _parts.newSender() : nullptr;
  std::unique_ptr<StreamWaiter> waiter = _parts.newWaiter ? _parts.newWaiter() : nullptr;
  if (!_sender || !waiter) return std::string("无法发送网络数据");
  const StreamTarget target{zone.name, zone.address, zone.port, CodecOf(zone.codec), zone.ttl, 0};
  StreamMusic music;
  music.Add(PcmChunk{PcmFormat{kToneRate, 1}, ZoneTestToneSamples(kToneRate, milliseconds)});
  const StreamCodec codec = target.codec;
  std::map<StreamCodec, CodedMusic> coded = music.Encode({&codec, 1}, 1.0f);
  // The callback outlives this call, so it captures references to the log and clock that the parts
  // refer to, not to anything local.
  LogSink& log = _parts.log;
  const Clock& logClock = _parts.logClock;
  // Now, not at a minute: the lead means nothing to a test.
  auto session = std::make_unique<StreamSession>(
      _parts.streamClock, *_sender, std::vector<StreamTarget>{target}, coded, 1, _parts.streamClock.NowUs(),
      [&log, &logClock](const std::string& line) { AppendStampedLine(log, logClock, line); });
  _runner = std::make_unique<StreamRunner>(std::move(session), std::move(waiter));
  return std::nullopt;
}

}  // namespace qom
