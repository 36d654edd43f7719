/*
 * Rings a task's network zones. Prepare reads the zone file, picks the targets and builds a runner
 * whose job decodes the music and makes the session. Arm does this ahead of the minute and keeps
 * the result in _armed; Start moves it to _running, or prepares on the spot when there is no arm.
 * One mutex covers both slots, and End stops and joins a runner before its parts are freed.
 */
#include "schedule/network_zone_bell.h"

#include <algorithm>

#include "common/gbk_literals.h"
#include "common/timestamp.h"
#include "stream/stream_music.h"
#include "tasks/task_zones.h"
#include "tasks/zone_file.h"

namespace qom {
namespace {

StreamCodec CodecOf(ZoneCodec codec) {
  return codec == ZoneCodec::Pcma ? StreamCodec::Pcma : codec == ZoneCodec::G722 ? StreamCodec::G722 : StreamCodec::Pcmu;
}

std::string ZoneLabel(int number) { return "区域" + std::to_string(number); }

}  // namespace

// Shared by the bell and the runner's job, hence its own mutex. If the start is dropped before
// Open, the held lines are discarded with it.
class NetworkZoneBell::StartLog {
 public:
  StartLog(LogSink& log, const Clock& clock) : _log(log), _clock(clock) {}
  void Line(const std::string& text) {
    std::lock_guard lock(_mutex);
    if (_open) {
      AppendStampedLine(_log, _clock, text);
    } else {
      _held.push_back(text);
    }
  }
  // The start line is out: what was held follows it, the rest goes at once.
  void Open(const std::string& first) {
    // The lock stays held until the held lines are written, so a line arriving meanwhile waits and
    // lands after them.
    std::lock_guard lock(_mutex);
    if (!first.empty()) AppendStampedLine(_log, _clock, first);
    for (const std::string& line : _held) AppendStampedLine(_log, _clock, line);
    _held.clear();
    _open = true;
  }

 private:
  LogSink& _log;
  const Clock& _clock;
  std::mutex _mutex;
  std::vector<std::string> _held;
  bool _open = false;
};

struct NetworkZoneBell::Prepared {
  std::string taskId;
  std::vector<StreamTarget> targets;
  std::shared_ptr<StartLog> log;
  std::unique_ptr<DatagramSender> sender;
  std::unique_ptr<StreamRunner> runner;  // last: it ends before what it uses
};

NetworkZoneBell::NetworkZoneBell(NetworkZoneBellParts parts) : _parts(std::move(parts)) {}

NetworkZoneBell::~NetworkZoneBell() {
  std::lock_guard lock(_mutex);
  End(_armed);
  End(_running);
}

// Null means the task names no network zone. If its zones are all off or failed, it returns a
// start without sender or runner instead, so that Start can still write the reasons held in its
// log.
std::unique_ptr<NetworkZoneBell::Prepared> NetworkZoneBell::Prepare(const Task& task, int64_t minuteUs) {
  const std::vector<int> numbers = NetworkZones(task.zones);
  if (numbers.empty()) return nullptr;
  auto start = std::make_unique<Prepared>();
  start->taskId = task.id;
  start->log = std::make_shared<StartLog>(_parts.log, _parts.logClock);
  const ZoneFile file = LoadZoneFile(_parts.files, _parts.zoneFile);
  for (int number : numbers) {
    const auto zone = std::find_if(file.zones.begin(), file.zones.end(), [&](const Zone& z) { return z.number == number; });
    if (zone != file.zones.end()) {
      if (zone->enabled) {
        start->targets.push_back({zone->name, zone->address, zone->port, CodecOf(zone->codec), zone->ttl, zone->leadMs});
      }
      // A zone that is found but switched off is left out without a log line.
      continue;
    }
    const auto problem =
        std::find_if(file.problems.begin(), file.problems.end(), [&](const ZoneProblem& p) { return p.number == number; });
    std::string reason = "未设置";
    if (file.read == FileRead::Unreadable) reason = "无法读取区域文件";
    // Set last, so a bad value reported for this number wins over the other two reasons.
    if (problem != file.problems.end()) reason = problem->key + "=" + problem->value + " 无效";
    start->log->Line("    区域广播失败：" + ZoneLabel(number) + "，" + reason);
  }
  if (start->targets.empty()) return start;

  start->sender = _parts.newSender();
  const std::string path = _parts.musicPathFor ? _parts.musicPathFor(task.musicPath) : task.musicPath;
  DatagramSender* sender = start->sender.get();
  std::vector<StreamTarget> targets = start->targets;
  std::shared_ptr<StartLog> log = start->log;
  const PcmDecoderFactory decoders = _parts.decoders;
  const StreamClock& clock = _parts.streamClock;
  const float level = task.volume;
  const int32_t loops = task.loops;
  // The job may run after the caller's task is gone, so path, level, loops and targets are copied
  // into it. The clock is held by reference and the sender by plain pointer; both must outlive the
  // runner.
  start->runner = std::make_unique<StreamRunner>(
      [=, &clock]() -> std::unique_ptr<StreamSession> {
        StreamMusic music;
        std::unique_ptr<PcmDecoder> decoder = decoders ? decoders(path) : nullptr;
        if (decoder) {
          PcmChunk chunk;
          while (decoder->Decode(chunk)) music.Add(chunk);
        }
        if (music.Empty()) {
          for (const StreamTarget& t : targets) log->Line("    区域广播失败：" + t.name + "，无法读取音乐文件");
          return nullptr;
        }
        std::vector<StreamCodec> codecs;
        // One entry per target, in the order of targets, repeats included: two Pcmu zones and a
        // G722 one give three entries.
        for (const StreamTarget& t : targets) codecs.push_back(t.codec);
        return std::make_unique<StreamSession>(clock, *sender, targets, music.Encode(codecs, level), loops, minuteUs,
                                               [log](const std::string& line) { log->Line(line); });
      },
      _parts.newWaiter());
  return start;
}

// A running start's streams send their BYE; an arm that was not used has
// sent nothing yet, and so says nothing.
void NetworkZoneBell::End(std::unique_ptr<Prepared>& start) {
  if (!start) return;
  if (start->runner) {
    start->runner->Stop();
    // The job uses the sender, so the start may be freed only after this wait. A start without
    // targets has no runner to wait for.
    start->runner->Join();
  }
  start.reset();
}

void NetworkZoneBell::Arm(const Task& task, int32_t startsInMs) {
  // Read before the lock is taken: waiting for it, or for the old arm to end, must not push the
  // minute back. With startsInMs 1500 the minute is 1,500,000 microseconds from now.
  const int64_t minuteUs = _parts.streamClock.NowUs() + int64_t{startsInMs} * 1000;
  std::lock_guard lock(_mutex);
  End(_armed);
  _armed = Prepare(task, minuteUs);
}

void NetworkZoneBell::Start(const Task& task) {
  std::lock_guard lock(_mutex);
  // Like the local player, a start takes over from the one before.
  End(_running);
  // An arm made for another task is no use here. End leaves the pointer null, so the next line
  // prepares afresh, with the present moment as the start time.
  if (_armed && _armed->taskId != task.id) End(_armed);
  std::unique_ptr<Prepared> start = _armed ? std::move(_armed) : Prepare(task, _parts.streamClock.NowUs());
  if (!start) return;
  // Without targets there is no start line, but Open is still called to release the held failure
  // lines.
  start->log->Open(start->targets.empty() ? std::string() : ZoneStartLogLine(start->targets));
  _running = std::move(start);
}

void NetworkZoneBell::Drop() {
  std::lock_guard lock(_mutex);
  End(_armed);
}

void NetworkZoneBell::Stop() {
  std::lock_guard lock(_mutex);
  End(_running);
}

}  // namespace qom
