// G.722 across the seam of a task's loops: the stream is coded on from the
// encoder's state at the end of a pass, so its bytes are those of the music
// coded end to end, and the receiver's decoder, which runs on through the
// seam, gives the music without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "stream/g722.h"
#include "stream/rtp_packetiser.h"
#include "stream/stream_music.h"
#include "stream/tone_measure.h"

namespace qom {
namespace {

constexpr int kRate = 16000;
constexpr size_t kCodecDelay = 22;  // samples, the two QMF banks together

std::vector<uint8_t> Payloads(RtpPacketiser& packetiser) {
  std::vector<uint8_t> payload;
  while (std::optional<std::vector<uint8_t>> packet = packetiser.Next()) {
    payload.insert(payload.end(), packet->begin() + kRtpHeaderSize, packet->end());
  }
  return payload;
}

CodedMusic G722Of(const std::vector<int16_t>& pcm) {
  StreamMusic music;
  music.Add(PcmChunk{PcmFormat{kRate, 1}, pcm});
  const StreamCodec codecs[] = {StreamCodec::G722};
  return music.Encode(codecs, 1.0f).at(StreamCodec::G722);
}

// The largest error of the decoded stream against what went in, in the
// 10 ms after each seam and in the same stretch of the first pass's middle.
struct SeamErrors {
  double atSeams = 0, inPass = 0;
};

SeamErrors ErrorsOf(const std::vector<int16_t>& in, const std::vector<int16_t>& decoded, size_t pass, int32_t loops) {
  SeamErrors e;
  auto largest = [&](size_t from) {
    double most = 0;
    for (size_t i = from; i < from + kRate / 100 && i + kCodecDelay < decoded.size(); ++i) {
      most = std::max(most, std::fabs(double(decoded[i + kCodecDelay]) - in[i]));
    }
    return most;
  };
  for (int32_t loop = 1; loop < loops; ++loop) e.atSeams = std::max(e.atSeams, largest(pass * size_t(loop)));
  e.inPass = largest(pass / 2);
  return e;
}

TEST(G722Seam, TheLoopsAreCodedAsTheMusicEndToEnd) {
  struct Case {
    const char* what;
    size_t samples;
    int32_t loops;
  } cases[] = {
      {"a whole number of the tone's periods, twice", 4000, 2},
      {"three times", 4000, 3},
      {"an odd count: a silent sample ends each pass", 4001, 3},
      {"a pass shorter than a packet", 250, 5},
  };
  for (const Case& c : cases) {
    // 1 kHz: 16 samples a period, so an even pass of 4000 repeats as one
    // unbroken tone.
    const std::vector<int16_t> pass = test::Tone(1000, 12000, kRate, c.samples);
    std::vector<int16_t> onePass = pass;
    if (onePass.size() % 2 == 1) onePass.push_back(0);
    std::vector<int16_t> whole;
    for (int32_t loop = 0; loop < c.loops; ++loop) whole.insert(whole.end(), onePass.begin(), onePass.end());

    RtpPacketiser packetiser(G722Of(pass), StreamCodec::G722, c.loops, {1, 2, 3});
    const std::vector<uint8_t> sent = Payloads(packetiser);
    const std::vector<uint8_t> endToEnd = G722Encoder().Encode(whole);
    EXPECT_EQ(sent.size(), endToEnd.size()) << c.what;
    EXPECT_TRUE(sent == endToEnd) << c.what;
  }
}

// The seam heard: decoded across it, the repeated tone is as clean as in
// the middle of a pass; a coder started afresh for each loop (the first
// pass's bytes sent again) clicks there, which this measure catches.
TEST(G722Seam, TheDecodedSeamHasNoClick) {
  const size_t pass = 4000;
  const int32_t loops = 3;
  const std::vector<int16_t> tone = test::Tone(1000, 12000, kRate, pass);
  std::vector<int16_t> whole;
  for (int32_t loop = 0; loop < loops; ++loop) whole.insert(whole.end(), tone.begin(), tone.end());

  const CodedMusic coded = G722Of(tone);
  RtpPacketiser packetiser(coded, StreamCodec::G722, loops, {1, 2, 3});
  const std::vector<int16_t> heard = G722Decoder().Decode(Payloads(packetiser));
  ASSERT_EQ(heard.size(), whole.size());
  const SeamErrors stream = ErrorsOf(whole, heard, pass, loops);
  EXPECT_LE(stream.atSeams, stream.inPass * 1.5 + 50) << "seam " << stream.atSeams << ", pass " << stream.inPass;

  std::vector<uint8_t> restarted;
  for (int32_t loop = 0; loop < loops; ++loop) restarted.insert(restarted.end(), coded.First().begin(), coded.First().end());
  const SeamErrors again = ErrorsOf(whole, G722Decoder().Decode(restarted), pass, loops);
  EXPECT_GT(again.atSeams, again.inPass * 1.5 + 50) << "seam " << again.atSeams << ", pass " << again.inPass;
}

// G.711 remembers nothing: each loop is the first pass's bytes again.
TEST(G722Seam, G711LoopsRepeatTheFirstPass) {
  StreamMusic music;
  music.Add(PcmChunk{PcmFormat{8000, 1}, test::Tone(440, 9000, 8000, 1000)});
  const StreamCodec codecs[] = {StreamCodec::Pcmu};
  const CodedMusic coded = music.Encode(codecs, 1.0f).at(StreamCodec::Pcmu);
  RtpPacketiser packetiser(coded, StreamCodec::Pcmu, 3, {1, 2, 3});
  const std::vector<uint8_t> sent = Payloads(packetiser);
  ASSERT_EQ(sent.size(), 3000u);
  for (size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(sent[i], coded.First()[i % 1000]) << i;
}

}  // namespace
}  // namespace qom
