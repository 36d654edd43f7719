// G.722 across the seam of a task's loops: the stream is coded on from the
// encoder's state at the end of a pass, so its bytes are those of the music
// coded end to end, and the receiver's decoder, which runs on through the
// seam, gives the music without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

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

// The streams of many zones, each starting a few packets before or after
// the others (their leads), packet by packet in turn as the sender pumps
// them; each zone's payload bytes.
std::vector<std::vector<uint8_t>> ZonesRead(const CodedMusic& coded, int32_t loops, size_t zones, size_t spread) {
  std::vector<RtpPacketiser> streams;
  for (size_t z = 0; z < zones; ++z) streams.emplace_back(coded, StreamCodec::G722, loops, RtpStreamIds{1, 2, 3});
  std::vector<std::vector<uint8_t>> read(zones);
  std::vector<bool> done(zones, false);
  size_t left = zones;
  for (size_t step = 0; left > 0; ++step) {
    for (size_t z = 0; z < zones; ++z) {
      if (done[z] || step < (z * 7) % (spread + 1)) continue;
      if (std::optional<std::vector<uint8_t>> packet = streams[z].Next()) {
        read[z].insert(read[z].end(), packet->begin() + kRtpHeaderSize, packet->end());
      } else {
        done[z] = true;
        --left;
      }
    }
  }
  return read;
}

std::vector<uint8_t> EndToEnd(const std::vector<int16_t>& pass, int32_t loops) {
  std::vector<int16_t> whole;
  for (int32_t loop = 0; loop < loops; ++loop) whole.insert(whole.end(), pass.begin(), pass.end());
  return G722Encoder().Encode(whole);
}

std::vector<int16_t> Noise(size_t samples, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> level(-12000, 12000);
  std::vector<int16_t> out(samples);
  for (int16_t& s : out) s = static_cast<int16_t>(level(random));
  return out;
}

// The zones of one codec share the passes after the first: whatever their
// leads, every zone reads the music coded end to end, and each pass is
// coded once for them all, as many as for a single zone.
TEST(G722Seam, ZonesShareTheLaterPassesCodedOnce) {
  struct Case {
    const char* what;
    std::vector<int16_t> pass;
    int32_t loops;
  } cases[] = {
      {"a tone of whole periods", test::Tone(1000, 12000, kRate, 4000), 8},
      {"a tone that ends mid-period", test::Tone(440, 9000, kRate, 3000), 6},
      {"noise, a pass shorter than a packet", Noise(250, 7), 40},
      {"noise, many packets a pass", Noise(5000, 11), 5},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> endToEnd = EndToEnd(c.pass, c.loops);
    const CodedMusic alone = G722Of(c.pass);
    RtpPacketiser one(alone, StreamCodec::G722, c.loops, {1, 2, 3});
    EXPECT_TRUE(Payloads(one) == endToEnd) << c.what;
    const size_t codedForOne = alone.LaterPassesCoded();
    EXPECT_GE(codedForOne, 1u) << c.what;
    EXPECT_LE(codedForOne, size_t(c.loops - 1)) << c.what;

    const CodedMusic shared = G722Of(c.pass);
    const std::vector<std::vector<uint8_t>> read = ZonesRead(shared, c.loops, 64, 50);
    for (size_t z = 0; z < read.size(); ++z) ASSERT_TRUE(read[z] == endToEnd) << c.what << ", zone " << z;
    EXPECT_EQ(shared.LaterPassesCoded(), codedForOne) << c.what;
  }
}

// With room for hardly any pass, the zones that lag behind find theirs let
// go and coded again from the state it began in: the same bytes.
TEST(G722Seam, APassLetGoIsCodedAgainAlike) {
  for (uint32_t seed : {3u, 5u}) {
    std::vector<int16_t> pass = Noise(250, seed);
    G722Encoder encoder;
    auto first = std::make_shared<const std::vector<uint8_t>>(encoder.Encode(pass));
    const CodedMusic coded(first, std::make_shared<const std::vector<int16_t>>(pass), encoder, 1);
    const int32_t loops = 30;
    const std::vector<uint8_t> endToEnd = EndToEnd(pass, loops);
    const std::vector<std::vector<uint8_t>> read = ZonesRead(coded, loops, 8, 60);
    for (size_t z = 0; z < read.size(); ++z) ASSERT_TRUE(read[z] == endToEnd) << "seed " << seed << ", zone " << z;
  }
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
  EXPECT_EQ(coded.LaterPassesCoded(), 0u);
}

}  // namespace
}  // namespace qom
