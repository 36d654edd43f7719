#include "audio/mp3_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/byte_source.h"

namespace qom {
namespace {

// ---------------------------------------------------------------------------
// Helpers

struct ReadResult {
  std::vector<Mp3Frame> frames;
  bool sawInfoFrame = false;
  std::optional<uint32_t> infoFrameCount;
};

ReadResult ReadAll(std::unique_ptr<ByteSource> source) {
  Mp3StreamReader reader(std::move(source));
  ReadResult result;
  Mp3Frame frame;
  // The cap only keeps a faulty reader from hanging the test run.
  while (result.frames.size() < 100000 && reader.NextFrame(frame)) result.frames.push_back(frame);
  EXPECT_FALSE(reader.NextFrame(frame)) << "the reader must stay at its end";
  result.sawInfoFrame = reader.SawInfoFrame();
  result.infoFrameCount = reader.InfoFrameCount();
  return result;
}

ReadResult ReadMemory(const std::string& bytes) {
  return ReadAll(std::make_unique<MemoryByteSource>(bytes));
}

std::vector<uint64_t> Offsets(const ReadResult& result) {
  std::vector<uint64_t> offsets;
  for (const Mp3Frame& frame : result.frames) offsets.push_back(frame.offset);
  return offsets;
}

// A source that cannot seek, does not know its size and hands out a few
// bytes per call, as a pipe would.
class TricklingSource final : public ByteSource {
 public:
  TricklingSource(std::unique_ptr<ByteSource> inner, size_t piece)
      : _inner(std::move(inner)), _piece(piece) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    return _inner->Read(buffer, std::min(size, _piece));
  }
  std::optional<uint64_t> Size() const override { return std::nullopt; }
  bool Seek(uint64_t) override { return false; }

 private:
  std::unique_ptr<ByteSource> _inner;
  size_t _piece;
};

std::string BigEndian(uint32_t value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string LittleEndian(uint32_t value) {
  return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// Frame headers used to build streams in memory.
constexpr uint32_t kStereo44k128 = 0xFFFB9064;        // 417 bytes
constexpr uint32_t kStereo44k128Padded = 0xFFFB9264;  // 418 bytes
constexpr uint32_t kStereo48k128 = 0xFFFB9464;        // 384 bytes
constexpr uint32_t kMono44k128 = 0xFFFB90C4;          // 417 bytes, mono

// A frame of that header whose body holds no 0xFF byte and no tag magic.
std::string Frame(uint32_t word, char fill = 0x55) {
  Mp3FrameHeader header;
  EXPECT_TRUE(ParseMp3FrameHeader(word, header));
  std::string frame(header.frameLength, fill);
  frame.replace(0, 4, BigEndian(word));
  return frame;
}

// count frames of 44.1 kHz stereo, padded and unpadded in turn.
std::string Frames(int count) {
  std::string stream;
  for (int i = 0; i < count; ++i) stream += Frame(i % 2 ? kStereo44k128Padded : kStereo44k128);
  return stream;
}

std::string Syncsafe(uint32_t value) {
  return {char((value >> 21) & 127), char((value >> 14) & 127), char((value >> 7) & 127),
          char(value & 127)};
}

std::string Id3v2(const std::string& body, bool footer = false) {
  const std::string flags(1, footer ? 0x10 : 0x00);
  std::string tag = "ID3\x04";
  tag += std::string(1, '\0') + flags + Syncsafe(uint32_t(body.size())) + body;
  if (footer) tag += "3DI\x04" + std::string(1, '\0') + flags + Syncsafe(uint32_t(body.size()));
  return tag;
}

std::string ApeBlock(uint32_t size, uint32_t flags) {
  return "APETAGEX" + LittleEndian(2000) + LittleEndian(size) + LittleEndian(1) +
         LittleEndian(flags) + std::string(8, '\0');
}

// An APEv2 tag of one binary item, with or without its header.
std::string Ape(const std::string& value, bool withHeader) {
  const std::string item = LittleEndian(uint32_t(value.size())) + LittleEndian(2) + "Art" +
                           std::string(1, '\0') + value;
  const uint32_t size = uint32_t(item.size() + 32);
  const uint32_t hasHeader = withHeader ? 0x80000000u : 0;
  std::string tag = withHeader ? ApeBlock(size, hasHeader | 0x20000000u) : "";
  return tag + item + ApeBlock(size, hasHeader);
}

std::string Id3v1() { return "TAG" + std::string(125, ' '); }

// A Lyrics3 v2 block: its six digits count the bytes from "LYRICSBEGIN" on.
std::string Lyrics3(const std::string& body) {
  const std::string block = "LYRICSBEGIN" + body;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06zu", block.size());
  return block + digits + "LYRICS200";
}

// ---------------------------------------------------------------------------
// Frame header

struct HeaderCase {
  const char* what;
  uint32_t word;
  MpegVersion version;
  int bitRate;
  int sampleRate;
  int channels;
  bool padding;
  bool crc;
  int frameLength;
  int samplesPerFrame;
};

class HeaderParse : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderParse, DecodesEveryField) {
  const HeaderCase& c = GetParam();
  Mp3FrameHeader header;
  ASSERT_TRUE(ParseMp3FrameHeader(c.word, header));
  EXPECT_EQ(header.version, c.version);
  EXPECT_EQ(header.bitRate, c.bitRate);
  EXPECT_EQ(header.sampleRate, c.sampleRate);
  EXPECT_EQ(header.channels, c.channels);
  EXPECT_EQ(header.padding, c.padding);
  EXPECT_EQ(header.crcProtected, c.crc);
  EXPECT_EQ(header.frameLength, c.frameLength);
  EXPECT_EQ(header.samplesPerFrame, c.samplesPerFrame);
}

using V = MpegVersion;
INSTANTIATE_TEST_SUITE_P(
    Mp3FrameHeader, HeaderParse,
    testing::Values(
        HeaderCase{"mpeg1_44k_128_joint", 0xFFFB9064, V::kMpeg1, 128000, 44100, 2, false, false, 417, 1152},
        HeaderCase{"mpeg1_44k_128_padded", 0xFFFB9264, V::kMpeg1, 128000, 44100, 2, true, false, 418, 1152},
        HeaderCase{"mpeg1_44k_128_crc", 0xFFFA9064, V::kMpeg1, 128000, 44100, 2, false, true, 417, 1152},
        HeaderCase{"mpeg1_48k_128_mono", 0xFFFB94C4, V::kMpeg1, 128000, 48000, 1, false, false, 384, 1152},
        HeaderCase{"mpeg1_32k_320_stereo_padded", 0xFFFBEA00, V::kMpeg1, 320000, 32000, 2, true, false, 1441, 1152},
        HeaderCase{"mpeg1_32k_32_dual", 0xFFFB1880, V::kMpeg1, 32000, 32000, 2, false, false, 144, 1152},
        HeaderCase{"mpeg2_22k_64_mono", 0xFFF380C0, V::kMpeg2, 64000, 22050, 1, false, false, 208, 576},
        HeaderCase{"mpeg2_24k_160_stereo", 0xFFF3E400, V::kMpeg2, 160000, 24000, 2, false, false, 480, 576},
        HeaderCase{"mpeg2_16k_8_padded", 0xFFF31A40, V::kMpeg2, 8000, 16000, 2, true, false, 37, 576},
        HeaderCase{"mpeg25_11k_32_mono", 0xFFE340C0, V::kMpeg25, 32000, 11025, 1, false, false, 208, 576},
        HeaderCase{"mpeg25_12k_64_joint", 0xFFE38440, V::kMpeg25, 64000, 12000, 2, false, false, 384, 576},
        HeaderCase{"mpeg25_8k_160_padded", 0xFFE3EA00, V::kMpeg25, 160000, 8000, 2, true, false, 1441, 576}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.what); });

TEST(Mp3FrameHeader, RefusesWhatIsNoLayer3FrameWeCanPlay) {
  struct Case {
    const char* what;
    uint32_t word;
  } cases[] = {
      {"no sync", 0xFF7B9064},          {"zero", 0x00000000},
      {"free format", 0xFFFB0064},      {"bit rate index 15", 0xFFFBF064},
      {"reserved sample rate", 0xFFFB9C64}, {"reserved version", 0xFFEB9064},
      {"layer I", 0xFFFF9064},          {"layer II", 0xFFFD9064},
      {"reserved layer", 0xFFF99064},   {"reserved emphasis", 0xFFFB9066},
  };
  for (const Case& c : cases) {
    Mp3FrameHeader header;
    EXPECT_FALSE(ParseMp3FrameHeader(c.word, header)) << c.what;
  }
}

TEST(Mp3FrameHeader, DurationCountsSamplesOfEveryFrame) {
  Mp3FrameHeader mpeg1;
  Mp3FrameHeader mpeg25;
  ASSERT_TRUE(ParseMp3FrameHeader(0xFFFB9064, mpeg1));
  ASSERT_TRUE(ParseMp3FrameHeader(0xFFE34840, mpeg25));  // 8 kHz
  EXPECT_DOUBLE_EQ(Mp3DurationSeconds(40, mpeg1), 40 * 1152 / 44100.0);
  EXPECT_DOUBLE_EQ(Mp3DurationSeconds(30, mpeg25), 2.16);
  EXPECT_DOUBLE_EQ(Mp3DurationSeconds(0, mpeg1), 0.0);
  EXPECT_DOUBLE_EQ(Mp3DurationSeconds(10, Mp3FrameHeader{}), 0.0);
}

// ---------------------------------------------------------------------------
// Files made by make_fixtures.sh

struct FixtureCase {
  const char* file;
  int frames;  // lame's frame count (for files the script derived: see comment)
  std::optional<double> soxiSeconds;  // soxi -D of the lame output
  MpegVersion version;
  int sampleRate;
  int channels;
  bool infoFrame;
};

// Figures from tool_figures.txt, which make_fixtures.sh writes from lame's
// output and soxi -D. Files the script built from base.mp3 (21 frames, as
// lame printed) keep its frames; cut_mid_frame.mp3 loses the last one.
const FixtureCase kFixtures[] = {
    {"mpeg1_44k_stereo_cbr.mp3", 40, 1.070998, V::kMpeg1, 44100, 2, true},
    {"mpeg1_48k_mono_vbr.mp3", 43, 1.032000, V::kMpeg1, 48000, 1, true},
    {"mpeg1_32k_stereo_vbr.mp3", 15, 0.540000, V::kMpeg1, 32000, 2, true},
    {"mpeg1_44k_stereo_crc_noinfo.mp3", 21, 0.521995, V::kMpeg1, 44100, 2, false},
    {"mpeg2_22k_mono_cbr.mp3", 41, 1.071020, V::kMpeg2, 22050, 1, false},
    {"mpeg2_24k_stereo_vbr.mp3", 44, 1.056000, V::kMpeg2, 24000, 2, true},
    {"mpeg2_16k_stereo_cbr.mp3", 30, 1.080000, V::kMpeg2, 16000, 2, false},
    {"mpeg25_11k_mono_vbr.mp3", 22, 1.149025, V::kMpeg25, 11025, 1, true},
    {"mpeg25_8k_stereo_cbr.mp3", 30, 2.160000, V::kMpeg25, 8000, 2, false},
    // soxi takes these two from the length frame (TLEN) that lame puts in
    // the ID3v2 tag: the 0.5 s of input, without the encoder's padding.
    {"id3v2_start.mp3", 21, std::nullopt, V::kMpeg1, 44100, 2, false},
    {"id3v2_picture.mp3", 21, std::nullopt, V::kMpeg1, 44100, 2, false},
    {"id3v1_end.mp3", 22, 0.574014, V::kMpeg2, 22050, 1, false},
    {"base.mp3", 21, 0.521995, V::kMpeg1, 44100, 2, false},
    {"ape_end.mp3", 21, std::nullopt, V::kMpeg1, 44100, 2, false},
    {"all_tags.mp3", 21, std::nullopt, V::kMpeg1, 44100, 2, false},
    {"junk_start.mp3", 21, std::nullopt, V::kMpeg1, 44100, 2, false},
    {"cut_mid_frame.mp3", 20, std::nullopt, V::kMpeg1, 44100, 2, false},
    {"wav_renamed.mp3", 0, std::nullopt, V::kMpeg1, 0, 0, false},
    {"text_renamed.mp3", 0, std::nullopt, V::kMpeg1, 0, 0, false},
    {"empty.mp3", 0, std::nullopt, V::kMpeg1, 0, 0, false},
    {"no_such_file.mp3", 0, std::nullopt, V::kMpeg1, 0, 0, false},
};

std::string FixturePath(const char* file) { return std::string(QOM_TEST_FIXTURES) + "/" + file; }

std::unique_ptr<FileByteSource> OpenFile(const std::string& path) {
  return std::make_unique<FileByteSource>(std::fopen(path.c_str(), "rb"));
}

void ExpectFixtureFrames(const FixtureCase& c, const ReadResult& result) {
  ASSERT_EQ(int(result.frames.size()), c.frames);
  EXPECT_EQ(result.sawInfoFrame, c.infoFrame);
  for (size_t i = 0; i < result.frames.size(); ++i) {
    const Mp3Frame& frame = result.frames[i];
    EXPECT_EQ(frame.header.version, c.version);
    EXPECT_EQ(frame.header.sampleRate, c.sampleRate);
    EXPECT_EQ(frame.header.channels, c.channels);
    ASSERT_EQ(int(frame.bytes.size()), frame.header.frameLength);
    EXPECT_EQ(frame.bytes[0], 0xFF);
    // The audio of each file is one unbroken run of frames.
    if (i > 0) {
      const Mp3Frame& previous = result.frames[i - 1];
      EXPECT_EQ(frame.offset, previous.offset + previous.bytes.size()) << "frame " << i;
    }
  }
}

class FixtureFile : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureFile, GivesTheFramesTheEncoderWrote) {
  const FixtureCase& c = GetParam();
  const ReadResult result = ReadAll(OpenFile(FixturePath(c.file)));
  ExpectFixtureFrames(c, result);
  if (c.soxiSeconds && !result.frames.empty()) {
    // soxi gives whole milliseconds, and for constant bit rate it estimates
    // from the file size, counting an Info frame as audio: one frame of slack.
    const Mp3FrameHeader& format = result.frames.front().header;
    EXPECT_NEAR(Mp3DurationSeconds(result.frames.size(), format), *c.soxiSeconds,
                Mp3DurationSeconds(1, format) + 0.001);
  }
}

TEST_P(FixtureFile, GivesTheSameFramesFromAStreamInSmallPieces) {
  const FixtureCase& c = GetParam();
  const ReadResult result = ReadAll(
      std::make_unique<TricklingSource>(OpenFile(FixturePath(c.file)), 7));
  ExpectFixtureFrames(c, result);
}

INSTANTIATE_TEST_SUITE_P(Mp3StreamReader, FixtureFile, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

// ---------------------------------------------------------------------------
// Files joined one after the other

// A run of frames of one format in a joined file.
struct Part {
  uint64_t start;  // where its first audio frame is: behind its Info frame, if any
  int frames;
  MpegVersion version;
  int sampleRate;
  int channels;
};

// The frames come as the parts in turn, each frame with its own part's
// format, and each part is one unbroken run of frames from its start.
void ExpectParts(const std::vector<Part>& parts, const ReadResult& result) {
  int total = 0;
  for (const Part& part : parts) total += part.frames;
  ASSERT_EQ(int(result.frames.size()), total);
  size_t i = 0;
  for (size_t p = 0; p < parts.size(); ++p) {
    uint64_t expectedOffset = parts[p].start;
    for (int n = 0; n < parts[p].frames; ++n, ++i) {
      const Mp3Frame& frame = result.frames[i];
      SCOPED_TRACE(testing::Message() << "part " << p << ", frame " << n);
      EXPECT_EQ(frame.header.version, parts[p].version);
      EXPECT_EQ(frame.header.sampleRate, parts[p].sampleRate);
      EXPECT_EQ(frame.header.channels, parts[p].channels);
      ASSERT_EQ(int(frame.bytes.size()), frame.header.frameLength);
      EXPECT_EQ(frame.offset, expectedOffset);
      expectedOffset = frame.offset + frame.bytes.size();
    }
  }
}

std::string FileBytes(const char* file) {
  std::string bytes;
  std::unique_ptr<FileByteSource> source = OpenFile(FixturePath(file));
  uint8_t buffer[4096];
  while (const size_t got = source->Read(buffer, sizeof buffer)) {
    bytes.append(reinterpret_cast<const char*>(buffer), got);
  }
  return bytes;
}

// The part that a plain lame file makes when joined at `at`: its audio
// starts at its first frame, or behind it when that is the Info frame.
Part PartOf(const FixtureCase& c, const std::string& bytes, uint64_t at) {
  uint64_t start = at;
  Mp3FrameHeader first;
  const uint32_t word = (uint32_t(uint8_t(bytes[0])) << 24) | (uint32_t(uint8_t(bytes[1])) << 16) |
                        (uint32_t(uint8_t(bytes[2])) << 8) | uint8_t(bytes[3]);
  EXPECT_TRUE(ParseMp3FrameHeader(word, first)) << c.file << " starts with a frame";
  if (c.infoFrame) start += first.frameLength;
  return {start, c.frames, c.version, c.sampleRate, c.channels};
}

TEST(Mp3StreamReaderJoined, GivesTheFramesOfBothFilesOfAJoinedFile) {
  // lame's counts of mpeg1_44k_stereo_cbr.mp3 (its Info frame at the start
  // is no audio) and of mpeg2_22k_mono_cbr.mp3, which has none.
  const std::string firstFile = FileBytes("mpeg1_44k_stereo_cbr.mp3");
  const std::string secondFile = FileBytes("mpeg2_22k_mono_cbr.mp3");
  const std::vector<Part> parts = {{208, 40, V::kMpeg1, 44100, 2},  // 64 kbit/s Info frame
                                   {firstFile.size(), 41, V::kMpeg2, 22050, 1}};
  ASSERT_EQ(FileBytes("joined_44k_stereo_22k_mono.mp3"), firstFile + secondFile);
  const std::string path = FixturePath("joined_44k_stereo_22k_mono.mp3");
  {
    SCOPED_TRACE("file");
    const ReadResult result = ReadAll(OpenFile(path));
    ExpectParts(parts, result);
    EXPECT_TRUE(result.sawInfoFrame);
    EXPECT_EQ(result.infoFrameCount, std::optional<uint32_t>(40));
  }
  {
    SCOPED_TRACE("stream in small pieces");
    ExpectParts(parts, ReadAll(std::make_unique<TricklingSource>(OpenFile(path), 7)));
  }
}

TEST(Mp3StreamReaderJoined, GivesTheFramesOfEveryPairOfEncodingsJoined) {
  // The first nine fixtures are plain lame encodings: every version, rate
  // and channel count, Info and Xing frames, CRC, constant and variable
  // bit rate. Joined in every order, each keeps its own frames.
  const std::vector<FixtureCase> plain(std::begin(kFixtures), std::begin(kFixtures) + 9);
  for (const FixtureCase& first : plain) {
    for (const FixtureCase& second : plain) {
      SCOPED_TRACE(std::string(first.file) + " + " + second.file);
      const std::string firstBytes = FileBytes(first.file);
      const std::string secondBytes = FileBytes(second.file);
      const std::string bytes = firstBytes + secondBytes;
      const std::vector<Part> parts = {PartOf(first, firstBytes, 0),
                                       PartOf(second, secondBytes, firstBytes.size())};
      ExpectParts(parts, ReadMemory(bytes));
      ExpectParts(parts, ReadAll(std::make_unique<TricklingSource>(
                             std::make_unique<MemoryByteSource>(bytes), 5)));
    }
  }
}

TEST(Mp3StreamReaderFile, ReportsTheFrameCountOfTheInfoFrame) {
  // lame's Xing frame counts the audio frames after it: 43, as it printed.
  const ReadResult result = ReadAll(OpenFile(FixturePath("mpeg1_48k_mono_vbr.mp3")));
  EXPECT_EQ(result.infoFrameCount, std::optional<uint32_t>(43));
  EXPECT_EQ(result.frames.size(), 43u);
}

// ---------------------------------------------------------------------------
// Damage and resynchronisation, in memory

struct DamageCase {
  const char* what;
  std::string bytes;
  std::vector<uint64_t> offsets;  // where the frames that must come out start
};

std::vector<uint64_t> FrameStarts(const std::string& stream, size_t from, size_t base = 0) {
  std::vector<uint64_t> starts;
  for (size_t at = from; at + 4 <= stream.size();) {
    Mp3FrameHeader header;
    const uint32_t word = (uint32_t(uint8_t(stream[at])) << 24) |
                          (uint32_t(uint8_t(stream[at + 1])) << 16) |
                          (uint32_t(uint8_t(stream[at + 2])) << 8) | uint8_t(stream[at + 3]);
    if (!ParseMp3FrameHeader(word, header)) break;
    starts.push_back(base + at);
    at += header.frameLength;
  }
  return starts;
}

std::vector<DamageCase> DamageCases() {
  std::vector<DamageCase> cases;
  const std::string clean = Frames(10);
  const std::vector<uint64_t> all = FrameStarts(clean, 0);
  auto without = [&](std::initializer_list<int> dropped) {
    std::vector<uint64_t> kept;
    for (int i = 0; i < 10; ++i) {
      if (std::find(dropped.begin(), dropped.end(), i) == dropped.end()) kept.push_back(all[i]);
    }
    return kept;
  };

  cases.push_back({"clean stream", clean, all});
  cases.push_back({"one frame alone", Frame(kStereo44k128), {0}});

  {  // A broken header: the frame before it has no follower, so both go.
    std::string bytes = clean;
    bytes.replace(all[5], 4, "\x12\x34\x56\x78");
    cases.push_back({"header of frame 5 broken", bytes, without({4, 5})});
  }
  {  // 50 bytes missing from frame 5: its follower is not where its length
     // says. Frame 4 is still followed by a header and stays.
    std::string bytes = clean;
    bytes.erase(all[5] + 100, 50);
    std::vector<uint64_t> offsets = without({5});
    for (uint64_t& offset : offsets) offset = offset > all[5] ? offset - 50 : offset;
    cases.push_back({"bytes lost inside frame 5", bytes, offsets});
  }
  {  // Zeros between frames 3 and 4.
    std::string bytes = clean;
    bytes.insert(all[4], std::string(100, '\0'));
    std::vector<uint64_t> offsets = without({3});
    for (uint64_t& offset : offsets) offset = offset >= all[4] ? offset + 100 : offset;
    cases.push_back({"zeros between frames", bytes, offsets});
  }
  {  // A frame of another sample rate does not fit the stream.
    std::string bytes = clean;
    bytes.replace(all[5], all[6] - all[5], Frame(kStereo48k128));
    const int64_t shift = int64_t(Frame(kStereo48k128).size()) - int64_t(all[6] - all[5]);
    std::vector<uint64_t> offsets = without({4, 5});
    for (uint64_t& offset : offsets) offset = offset > all[5] ? offset + shift : offset;
    cases.push_back({"frame of another sample rate", bytes, offsets});
  }
  {  // A mono frame among stereo frames.
    std::string bytes = clean;
    bytes.replace(all[5], 4, BigEndian(kMono44k128));
    cases.push_back({"frame with another channel count", bytes, without({4, 5})});
  }
  {  // The last frame cut off.
    std::string bytes = clean.substr(0, clean.size() - 10);
    cases.push_back({"last frame cut", bytes, without({9})});
  }
  {  // Junk in front with a lone frame header in it.
    const std::string junk = "garbage " + BigEndian(kStereo44k128) + std::string(300, '\0');
    std::vector<uint64_t> offsets = all;
    for (uint64_t& offset : offsets) offset += junk.size();
    cases.push_back({"junk with a stray header", junk + clean, offsets});
  }
  {  // Two chance headers at the right distance in junk, but no third.
    const std::string junk = Frame(kStereo44k128, 0x11) + BigEndian(kStereo44k128) + std::string(20, 0x22);
    std::vector<uint64_t> offsets = all;
    for (uint64_t& offset : offsets) offset += junk.size();
    cases.push_back({"two chance headers in junk", junk + clean, offsets});
  }
  {  // Text that happens to hold 0xFF bytes.
    std::string junk(2000, 'x');
    for (size_t i = 0; i < junk.size(); i += 37) junk[i] = char(0xFF);
    std::vector<uint64_t> offsets = all;
    for (uint64_t& offset : offsets) offset += junk.size();
    cases.push_back({"0xFF bytes in junk", junk + clean, offsets});
  }
  {  // Only two frames: the second one is the last and follows the first.
    cases.push_back({"two frames", Frames(2), FrameStarts(Frames(2), 0)});
  }
  cases.push_back({"frame header only", BigEndian(kStereo44k128), {}});
  cases.push_back({"three bytes", std::string("\xFF\xFB\x90", 3), {}});
  cases.push_back({"nothing", "", {}});
  cases.push_back({"all 0xFF", std::string(5000, char(0xFF)), {}});
  {  // Every byte a valid header of its own: nothing follows at the right place.
    std::string bytes;
    for (int i = 0; i < 2000; ++i) bytes += BigEndian(kStereo44k128);
    cases.push_back({"repeated header words", bytes, {}});
  }
  return cases;
}

TEST(Mp3StreamReaderDamage, ResynchronisesAndSkipsWhatIsNotAFrame) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Offsets(ReadMemory(c.bytes)), c.offsets);
  }
}

// ---------------------------------------------------------------------------
// Changes of format, in memory

constexpr uint32_t kMono22k64 = 0xFFF380C0;  // MPEG 2, 208 bytes
// The longest frames there are, 1441 bytes: the reader must see three of
// them behind a frame to judge a change of format.
constexpr uint32_t kLongest32k = 0xFFFBEA00;  // MPEG 1, 32 kHz, 320 kbit/s, padded
constexpr uint32_t kLongest8k = 0xFFE3EA00;   // MPEG 2.5, 8 kHz, 160 kbit/s, padded

// Where a frame starts and the format it must come out with.
using Seen = std::tuple<uint64_t, int, int>;  // offset, sample rate, channels

std::vector<Seen> SeenFrames(const ReadResult& result) {
  std::vector<Seen> seen;
  for (const Mp3Frame& frame : result.frames) {
    seen.emplace_back(frame.offset, frame.header.sampleRate, frame.header.channels);
  }
  return seen;
}

// Builds a stream and the frames a reader must find in it.
struct SwitchStream {
  std::string bytes;
  std::vector<Seen> expected;

  SwitchStream& Add(uint32_t word, int count, bool kept = true) {
    for (int i = 0; i < count; ++i) {
      Mp3FrameHeader header;
      EXPECT_TRUE(ParseMp3FrameHeader(word, header));
      if (kept) expected.emplace_back(bytes.size(), header.sampleRate, header.channels);
      bytes += Frame(word);
    }
    return *this;
  }
  SwitchStream& Junk(const std::string& junk) {
    bytes += junk;
    return *this;
  }
  // The frame before damage has no follower at its length and is dropped.
  SwitchStream& DropLast() {
    expected.pop_back();
    return *this;
  }
};

struct SwitchCase {
  const char* what;
  SwitchStream stream;
};

std::vector<SwitchCase> SwitchCases() {
  // Junk of 0x33 bytes: no sync, no tag.
  const std::string filler(600, 0x33);
  const std::string lone48k = BigEndian(kStereo48k128);
  return {
      // Chance headers of another format: the stream keeps its format.
      {"lone header of another rate in junk",
       SwitchStream().Add(kStereo44k128, 5).DropLast().Junk("junk" + lone48k + filler).Add(kStereo44k128, 5)},
      {"header of another rate right behind a frame",
       SwitchStream().Add(kStereo44k128, 5).DropLast().Junk(lone48k + filler).Add(kStereo44k128, 5)},
      {"two headers of another rate at the right distance, no third",
       SwitchStream().Add(kStereo44k128, 5).DropLast()
           .Junk(Frame(kStereo48k128, 0x11) + lone48k + std::string(20, 0x22)).Add(kStereo44k128, 5)},
      {"one frame of another format between frames",
       SwitchStream().Add(kStereo44k128, 5).DropLast().Add(kMono22k64, 1, false).Add(kStereo44k128, 5)},
      {"two frames of another format between frames",
       SwitchStream().Add(kStereo44k128, 5).DropLast().Add(kMono22k64, 2, false).Add(kStereo44k128, 5)},
      {"two frames of another format in junk",
       SwitchStream().Add(kStereo44k128, 5).DropLast().Junk(filler).Add(kMono22k64, 2, false)
           .Junk(filler).Add(kStereo44k128, 5)},
      {"two of the longest frames of another format between frames",
       SwitchStream().Add(kLongest32k, 5).DropLast().Add(kLongest8k, 2, false).Add(kLongest32k, 5)},
      // Real changes of format.
      {"three of the longest frames of another format, then back",
       SwitchStream().Add(kLongest32k, 5).Add(kLongest8k, 3).Add(kLongest32k, 5)},
      {"three frames of another format, then back",
       SwitchStream().Add(kStereo44k128, 5).Add(kMono22k64, 3).Add(kStereo44k128, 5)},
      {"another channel count at the same rate",
       SwitchStream().Add(kStereo44k128, 5).Add(kMono44k128, 4)},
      {"another rate after junk", SwitchStream().Add(kStereo44k128, 5).DropLast().Junk(filler).Add(kStereo48k128, 4)},
      {"several changes", SwitchStream().Add(kStereo44k128, 3).Add(kMono22k64, 3).Add(kStereo48k128, 3)
           .Add(kMono44k128, 3).Add(kStereo44k128, 3)},
      {"one frame of another format ends the data", SwitchStream().Add(kStereo44k128, 5).Add(kMono22k64, 1)},
      {"two frames of another format end the data", SwitchStream().Add(kStereo44k128, 5).Add(kMono22k64, 2)},
      {"frames of another format before an ID3v1 tag",
       SwitchStream().Add(kStereo44k128, 5).Add(kMono22k64, 2).Junk(Id3v1())},
      {"the data ends inside the second frame of another format",
       SwitchStream().Add(kStereo44k128, 5).Add(kMono22k64, 1).Junk(Frame(kMono22k64).substr(0, 100))},
  };
}

TEST(Mp3StreamReaderFormatChange, TakesAConfirmedNewFormatAndNoChanceHeader) {
  for (const SwitchCase& c : SwitchCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SeenFrames(ReadMemory(c.stream.bytes)), c.stream.expected);
    EXPECT_EQ(SeenFrames(ReadAll(std::make_unique<TricklingSource>(
                  std::make_unique<MemoryByteSource>(c.stream.bytes), 3))),
              c.stream.expected);
  }
}

TEST(Mp3StreamReaderFormatChange, AChanceHeaderInATagBringsInNoFormat) {
  // Tags that hold whole frames of another format, between frames and at
  // the end: their frames are never read.
  const std::string foreign = SwitchStream().Add(kMono22k64, 6).bytes;
  const std::string audio = Frames(4);
  const std::string bytes = audio + Id3v2(foreign) + audio + Ape(foreign, true);
  const ReadResult result = ReadMemory(bytes);
  ASSERT_EQ(result.frames.size(), 8u);
  for (const Mp3Frame& frame : result.frames) {
    EXPECT_EQ(frame.header.sampleRate, 44100);
    EXPECT_EQ(frame.header.channels, 2);
  }
}

// ---------------------------------------------------------------------------
// Tags, in memory

struct TagCase {
  const char* what;
  std::string before;
  std::string after;
  bool sameFromAStream;  // a stream that cannot seek finds the same frames
};

std::vector<TagCase> TagCases() {
  // Tags that hold whole frames of the stream's own format: a reader that
  // looks inside them finds more frames than the audio has.
  const std::string inner = Frames(4);
  return {
      {"ID3v2 at the start", Id3v2(inner), "", true},
      {"ID3v2 with footer at the start", Id3v2(inner, true), "", true},
      {"two ID3v2 tags at the start", Id3v2(inner) + Id3v2(inner, true), "", true},
      {"ID3v2 larger than the read buffer", Id3v2(Frames(100)), "", true},
      {"ID3v1 at the end", "", Id3v1(), true},
      {"APE with header at the end", "", Ape(inner, true), true},
      {"APE footer only at the end", "", Ape(inner, false), false},
      {"APE then ID3v1", "", Ape(inner, true) + Id3v1(), true},
      {"ID3v2 with footer at the end", "", Id3v2(inner, true), true},
      {"ID3v2 at the end", "", Id3v2(inner), true},
      {"Lyrics3 then ID3v1", "", Lyrics3("IND0000210" + inner) + Id3v1(), false},
      {"enhanced TAG+ and ID3v1", "", "TAG+" + inner.substr(0, 223) + Id3v1(), false},
      {"every kind", Id3v2(inner) + Id3v2(inner),
       Id3v2(inner, true) + Ape(inner, false) + Ape(inner, true) + Id3v1(), false},
  };
}

TEST(Mp3StreamReaderTags, SkipsTagsAndWhatTheyHold) {
  const std::string audio = Frames(6);
  for (const TagCase& c : TagCases()) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.before + audio + c.after;
    const std::vector<uint64_t> expected = FrameStarts(audio, 0, c.before.size());
    EXPECT_EQ(Offsets(ReadMemory(bytes)), expected);
    if (c.sameFromAStream) {
      EXPECT_EQ(Offsets(ReadAll(std::make_unique<TricklingSource>(
                    std::make_unique<MemoryByteSource>(bytes), 1000))),
                expected);
    }
  }
}

TEST(Mp3StreamReaderTags, SurvivesTagsWhoseSizesLie) {
  const std::string audio = Frames(3);
  struct Case {
    const char* what;
    std::string bytes;
    size_t frames;
  } cases[] = {
      // A size of 256 MB in a file of a few KB: everything is tag.
      {"ID3v2 larger than the file", "ID3\x04" + std::string(2, '\0') + "\x7F\x7F\x7F\x7F" + audio, 0},
      {"APE header larger than the file", ApeBlock(0xFFFFFFF0u, 0xA0000000u) + audio, 0},
      {"APE footer larger than the file", audio + ApeBlock(0xFFFFFFF0u, 0x80000000u), 3},
      {"APE header of size zero", ApeBlock(0, 0xA0000000u) + audio, 3},
      // The last frame has no valid follower then, and is dropped.
      {"ID3v2 footer larger than the file", audio + "3DI\x04" + std::string(1, '\0') + "\x10\x7F\x7F\x7F\x7F", 2},
      {"Lyrics3 size larger than the file", audio + "999999LYRICS200", 2},
      {"ID3v2 with bad size bytes is junk", "ID3\x04" + std::string("\0\0\x80\0\0\x10", 6) + audio, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadMemory(c.bytes).frames.size(), c.frames);
  }
}

// ---------------------------------------------------------------------------
// Xing, Info and VBRI frames

struct InfoCase {
  const char* what;
  uint32_t word;
  size_t tagOffset;
  const char* tag;
  bool isInfoFrame;
};

TEST(Mp3StreamReaderInfoFrame, PassesOverTheFrameThatDescribesTheFile) {
  const InfoCase cases[] = {
      {"Xing, MPEG 1 stereo", 0xFFFB9064, 36, "Xing", true},
      {"Info, MPEG 1 stereo", 0xFFFB9064, 36, "Info", true},
      {"Xing, MPEG 1 stereo with CRC", 0xFFFA9064, 38, "Xing", true},
      {"Xing, MPEG 1 mono", 0xFFFB90C4, 21, "Xing", true},
      {"Xing, MPEG 2 stereo", 0xFFF3E400, 21, "Xing", true},
      {"Info, MPEG 2 mono", 0xFFF380C0, 13, "Info", true},
      {"Xing, MPEG 2.5 mono", 0xFFE340C0, 13, "Xing", true},
      {"VBRI", 0xFFFB9064, 36, "VBRI", true},
      {"VBRI, MPEG 2 mono", 0xFFF380C0, 36, "VBRI", true},
      {"Xing at the wrong place", 0xFFFB9064, 21, "Xing", false},
      {"VBRI at the wrong place", 0xFFFB90C4, 21, "VBRI", false},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string first = Frame(c.word);
    std::string fields = std::string(c.tag) + BigEndian(0x0F) + BigEndian(1234);
    if (std::string(c.tag) == "VBRI") {  // version, delay, quality, bytes, frames
      fields = "VBRI" + std::string(6, '\0') + BigEndian(5000) + BigEndian(1234);
    }
    first.replace(c.tagOffset, fields.size(), fields);
    std::string stream = first;
    for (int i = 0; i < 5; ++i) stream += Frame(c.word);
    const ReadResult result = ReadMemory(stream);
    EXPECT_EQ(result.sawInfoFrame, c.isInfoFrame);
    EXPECT_EQ(result.frames.size(), c.isInfoFrame ? 5u : 6u);
    EXPECT_EQ(result.infoFrameCount, c.isInfoFrame ? std::optional<uint32_t>(1234) : std::nullopt);
  }
}

TEST(Mp3StreamReaderInfoFrame, XingWithoutFrameCountGivesNoCount) {
  std::string first = Frame(kStereo44k128);
  first.replace(36, 8, "Xing" + BigEndian(0x0E));
  const ReadResult result = ReadMemory(first + Frames(3));
  EXPECT_TRUE(result.sawInfoFrame);
  EXPECT_FALSE(result.infoFrameCount.has_value());
  EXPECT_EQ(result.frames.size(), 3u);
}

// ---------------------------------------------------------------------------
// Sources

TEST(Mp3StreamReaderSource, NullSourceGivesNoFrames) {
  EXPECT_TRUE(ReadAll(nullptr).frames.empty());
  EXPECT_TRUE(ReadAll(std::make_unique<FileByteSource>(nullptr)).frames.empty());
}

TEST(FileByteSource, ReadsSeeksAndMeasuresAnOpenFile) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string bytes = "0123456789";
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::rewind(file);
  FileByteSource source(file);
  EXPECT_EQ(source.Size(), 10u);
  uint8_t buffer[16] = {};
  EXPECT_EQ(source.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "0123");
  EXPECT_TRUE(source.Seek(8));
  EXPECT_EQ(source.Read(buffer, 16), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "89");
  EXPECT_EQ(source.Read(buffer, 16), 0u);
  EXPECT_TRUE(source.Seek(100));  // clamped to the end
  EXPECT_EQ(source.Read(buffer, 16), 0u);
}

TEST(MemoryByteSource, ReadsAndSeeksWithinItsBytes) {
  const std::string bytes = "abcdef";
  MemoryByteSource source(bytes);
  uint8_t buffer[8] = {};
  EXPECT_EQ(source.Size(), 6u);
  EXPECT_EQ(source.Read(buffer, 4), 4u);
  EXPECT_EQ(source.Read(buffer, 4), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "ef");
  EXPECT_EQ(source.Read(buffer, 4), 0u);
  EXPECT_TRUE(source.Seek(99));
  EXPECT_EQ(source.Read(buffer, 4), 0u);
  EXPECT_TRUE(source.Seek(1));
  EXPECT_EQ(source.Read(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], 'b');
}

// The encoder gap of lame's files: what is left of the frames once the delay
// and the padding are taken off is exactly the source's length (the tone's
// rate times its seconds, or the noise's samples beside its file). A file
// that lame wrote without its Info frame (asked to, or its frames too small
// to hold one) gives none.
TEST(Mp3StreamReaderEncoderGap, DelayAndPaddingLeaveTheSourcesLength) {
  struct Case {
    const char* file;
    std::optional<uint64_t> sourceSamples;  // per channel
  };
  const Case cases[] = {
      {"mpeg1_44k_stereo_cbr.mp3", 44100},     {"mpeg1_48k_mono_vbr.mp3", 48000},
      {"mpeg1_32k_stereo_vbr.mp3", 16000},     {"mpeg2_22k_mono_cbr.mp3", std::nullopt},
      {"mpeg2_24k_stereo_vbr.mp3", 24000},     {"mpeg2_16k_stereo_cbr.mp3", std::nullopt},
      {"mpeg25_11k_mono_vbr.mp3", 11025},      {"mpeg25_8k_stereo_cbr.mp3", std::nullopt},
      {"gapless_mpeg1_44k.mp3", 13230},        {"gapless_mpeg2_22k.mp3", 6615},
      {"gapless_mpeg25_8k.mp3", 2400},         {"mpeg1_44k_stereo_crc_noinfo.mp3", std::nullopt},
  };
  for (const Case& c : cases) {
    Mp3StreamReader reader(OpenFile(FixturePath(c.file)));
    Mp3Frame frame;
    uint64_t samples = 0;
    while (reader.NextFrame(frame)) samples += static_cast<uint64_t>(frame.header.samplesPerFrame);
    const std::optional<Mp3EncoderGap> gap = reader.EncoderGap();
    ASSERT_EQ(gap.has_value(), c.sourceSamples.has_value()) << c.file;
    if (!gap) continue;
    EXPECT_GT(gap->delay, 0) << c.file;
    EXPECT_EQ(samples - static_cast<uint64_t>(gap->delay) - static_cast<uint64_t>(gap->padding),
              *c.sourceSamples)
        << c.file << " delay " << gap->delay << " padding " << gap->padding;
  }
}

}  // namespace
}  // namespace qom
