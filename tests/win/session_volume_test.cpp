// The session volume against fake Core Audio objects that count their
// references, and once against the system's own.
#include "audio/session_volume_win.h"

#include <windows.h>
#include <audioclient.h>
#include <audiopolicy.h>
#include <mmdeviceapi.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qom {
namespace {

// The identifiers as published, written out independently of the code.
const GUID kManager2Iid = {0x77AA99A0, 0x1BD6, 0x484F, {0x8B, 0xC7, 0x2C, 0x65, 0x4C, 0x9A, 0x9B, 0x6F}};
const GUID kControl2Iid = {0xBFB7FF88, 0x7239, 0x4FC9, {0x8F, 0xA2, 0x07, 0xC9, 0x50, 0xBE, 0x9C, 0x6D}};
const GUID kVolumeIid = {0x87CE5498, 0x68D6, 0x44E5, {0x92, 0x15, 0x6D, 0xA4, 0x7E, 0xF8, 0x83, 0xD8}};
// GetSimpleAudioVolume compares against this by value, so the code under test may pass a pointer
// to its own copy.
const GUID kNullGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Passed to the constructor as the process's own id, so the fake tests don't depend on the id the
// test really runs under.
constexpr uint32_t kOwnProcess = 4242;
// The starting level of every fake session. The fake tests set only levels below 1.0, so a session
// still reading 1.0 accepted no set.
constexpr float kUntouched = 1.0f;

// Reference counting shared by the fakes. The test holds one reference to
// each; whatever the code obtains it must give back, and never more.
class Counted {
 public:
  // The count is a plain integer, not an interlocked one, so the fakes must be used from one
  // thread at a time.
  ULONG AddRefImpl() { return ++_refs; }
  // The count stops at the test's own reference and nothing is ever deleted. After one AddRef (2),
  // a first Release gives 1; a second leaves 1 and sets the flag, so the fake stays valid and the
  // test can report the mistake instead of crashing.
  ULONG ReleaseImpl() {
    if (_refs <= 1) {
      _overReleased = true;
      return _refs;
    }
    return --_refs;
  }
  // Both halves are needed: a missing Release shows as a count above 1, but one too many leaves
  // the count at 1 and shows only in the flag.
  bool Balanced() const { return _refs == 1 && !_overReleased; }
  ULONG refs() const { return _refs; }

 private:
  ULONG _refs = 1;
  // Once set it stays set, so a later AddRef cannot hide an earlier extra Release.
  bool _overReleased = false;
};

// Counted does not derive from IUnknown, so its methods cannot override AddRef and Release
// themselves; each fake forwards them with this macro. In FakeSession the one pair overrides both
// interface bases, so all its interfaces share a single count.
#define QOM_FAKE_REFCOUNT                                            \
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); } \
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

// A session, its extended control and its volume in one object.
class FakeSession final : public IAudioSessionControl2, public ISimpleAudioVolume, public Counted {
 public:
  // The default id serves FakeManager's defaultSession, which is handed out directly and not
  // matched by process.
  explicit FakeSession(DWORD pid = 0) : processId(pid) {}

  DWORD processId;
  // A failing code here makes GetProcessId return it and leave the caller's id unwritten.
  HRESULT processIdResult = S_OK;
  // This flag and the next make QueryInterface answer E_NOINTERFACE for one interface while the
  // rest of the session keeps working.
  bool control2Refused = false;
  bool volumeRefused = false;
  HRESULT setResult = S_OK;
  float volume = kUntouched;
  int setCalls = 0;
  bool setWithContext = false;

  // Extended control and volume are matched against the identifiers written out above, so code
  // asking with a wrong one is refused. Each cast matters: the volume interface is a separate base
  // with its own address, and the caller uses the untyped pointer as exactly the interface it
  // asked for.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // IUnknown is reached through the control interface because the object has two IUnknown bases.
    // Answering with the same one each time also keeps COM's identity rule.
    if (iid == IID_IUnknown || iid == __uuidof(IAudioSessionControl)) {
      *out = static_cast<IAudioSessionControl*>(this);
    } else if (iid == kControl2Iid && !control2Refused) {
      *out = static_cast<IAudioSessionControl2*>(this);
    } else if (iid == kVolumeIid && !volumeRefused) {
      *out = static_cast<ISimpleAudioVolume*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // Reached only on success: a refused query hands out null and must leave the count alone, or
    // the balance check would fail.
    AddRefImpl();
    return S_OK;
  }
  QOM_FAKE_REFCOUNT

  HRESULT STDMETHODCALLTYPE GetProcessId(DWORD* id) override {
    if (FAILED(processIdResult)) return processIdResult;
    *id = processId;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMasterVolume(float level, LPCGUID context) override {
    // Counted before the result is decided, so a refused attempt counts too; zero calls therefore
    // means that the session was not even tried.
    ++setCalls;
    setWithContext = context != nullptr;
    // A refused level is not stored, as with a real failure, so the skip test can still find the
    // starting level.
    if (SUCCEEDED(setResult)) volume = level;
    return setResult;
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolume(float* level) override {
    *level = volume;
    return S_OK;
  }

  // Not used by the code under test.
  HRESULT STDMETHODCALLTYPE GetState(AudioSessionState*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDisplayName(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDisplayName(LPCWSTR, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIconPath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetIconPath(LPCWSTR, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetGroupingParam(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetGroupingParam(LPCGUID, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterAudioSessionNotification(IAudioSessionEvents*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterAudioSessionNotification(IAudioSessionEvents*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSessionIdentifier(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSessionInstanceIdentifier(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsSystemSoundsSession() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDuckingPreference(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMute(BOOL, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMute(BOOL*) override { return E_NOTIMPL; }
};

class FakeSessionList final : public IAudioSessionEnumerator, public Counted {
 public:
  // The list owns the sessions through pointers, so the references AddSession returns stay valid
  // when the vector grows.
  std::vector<std::unique_ptr<FakeSession>> sessions;
  HRESULT countResult = S_OK;
  // -1 refuses none, since GetSession rejects negative indexes before it compares with this.
  int refusedIndex = -1;  // GetSession fails for this one

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  QOM_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE GetCount(int* count) override {
    // A failing list that still scribbles on the count.
    *count = FAILED(countResult) ? 3 : static_cast<int>(sessions.size());
    // The failing case holds two sessions of the own process, so code that used the count of 3
    // despite the error would reach them and break the check for zero calls.
    return countResult;
  }
  HRESULT STDMETHODCALLTYPE GetSession(int index, IAudioSessionControl** out) override {
    *out = nullptr;
    if (index < 0 || index >= static_cast<int>(sessions.size())) return E_INVALIDARG;
    if (index == refusedIndex) return E_FAIL;
    // The reference belongs to the caller, which must release it; the test's own stays with the
    // list.
    sessions[index]->AddRefImpl();
    *out = static_cast<IAudioSessionControl*>(sessions[index].get());
    return S_OK;
  }
};

class FakeManager final : public IAudioSessionManager2, public Counted {
 public:
  FakeSessionList list;
  FakeSession defaultSession;
  HRESULT listResult = S_OK;
  HRESULT defaultResult = S_OK;
  int defaultCalls = 0;
  bool defaultGuidWasNull = false;
  // Starts at a value the tests don't expect, so finding 0 there proves that the call was made and
  // passed 0.
  DWORD defaultFlags = 99;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  QOM_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE GetSessionEnumerator(IAudioSessionEnumerator** out) override {
    *out = nullptr;
    // The failure is returned before AddRef, with the out pointer already null, so the caller has
    // nothing to release.
    if (FAILED(listResult)) return listResult;
    list.AddRefImpl();
    *out = &list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSimpleAudioVolume(LPCGUID guid, DWORD flags,
                                                 ISimpleAudioVolume** out) override {
    *out = nullptr;
    // Counted and recorded before the failure check, so a fallback that fails is still seen as
    // attempted.
    ++defaultCalls;
    // True only for a pointer to a GUID equal to kNullGuid; a null pointer gives false.
    defaultGuidWasNull = guid && *guid == kNullGuid;
    defaultFlags = flags;
    if (FAILED(defaultResult)) return defaultResult;
    defaultSession.AddRefImpl();
    *out = &defaultSession;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAudioSessionControl(LPCGUID, DWORD, IAudioSessionControl**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RegisterSessionNotification(IAudioSessionNotification*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterSessionNotification(IAudioSessionNotification*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterDuckNotification(LPCWSTR, IAudioVolumeDuckNotification*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnregisterDuckNotification(IAudioVolumeDuckNotification*) override {
    return E_NOTIMPL;
  }
};

class FakeDevice final : public IMMDevice, public Counted {
 public:
  FakeManager manager;
  HRESULT activateResult = S_OK;
  bool askedForManager2 = false;
  DWORD context = 0;
  // Starts true, the opposite of what the test expects, so false can only come from an Activate
  // call with null parameters.
  bool withParameters = true;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  QOM_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD classContext, PROPVARIANT* parameters,
                                     void** out) override {
    *out = nullptr;
    askedForManager2 = iid == kManager2Iid;
    context = classContext;
    withParameters = parameters != nullptr;
    if (FAILED(activateResult)) return activateResult;
    // Any other interface is refused after being recorded, so a wrong identifier shows up in the
    // flag as well as in the result.
    if (!askedForManager2) return E_NOINTERFACE;
    manager.AddRefImpl();
    *out = static_cast<IAudioSessionManager2*>(&manager);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD*) override { return E_NOTIMPL; }
};

class FakeEnumerator final : public IMMDeviceEnumerator, public Counted {
 public:
  // The device holds the manager, which holds the session list and the default session, all by
  // value. The whole tree thus lives as long as the fixture, whatever the code under test
  // releases.
  FakeDevice device;
  HRESULT endpointResult = S_OK;
  // Flow and role start at values other than the eRender and eMultimedia the test expects, so a
  // match proves they were passed in.
  EDataFlow flow = eAll;
  ERole role = eCommunications;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  QOM_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow dataFlow, ERole endpointRole,
                                                    IMMDevice** out) override {
    *out = nullptr;
    flow = dataFlow;
    role = endpointRole;
    if (FAILED(endpointResult)) return endpointResult;
    device.AddRefImpl();
    *out = &device;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return E_NOTIMPL;
  }
};

class SessionVolumeTest : public ::testing::Test {
 protected:
  // The order of the calls is the order of the list: the first session added has index 0, which
  // refusedIndex relies on.
  FakeSession& AddSession(DWORD pid) {
    sessionList().sessions.push_back(std::make_unique<FakeSession>(pid));
    return *sessionList().sessions.back();
  }
  FakeSessionList& sessionList() { return enumerator.device.manager.list; }
  FakeManager& manager() { return enumerator.device.manager; }

  // Each call builds a new volume object and destroys it on return, so references it gives up in
  // its destructor are also back before ExpectAllReleased runs. Faults must be set up before the
  // call; a test may change them and call again.
  int32_t Set(uint32_t pid, float level) {
    CoreAudioSessionVolume volume(
        [this](IMMDeviceEnumerator** out) -> HRESULT {
          *out = nullptr;
          // Counts attempts, including those that createResult makes fail.
          ++created;
          if (FAILED(createResult)) return createResult;
          enumerator.AddRefImpl();
          *out = &enumerator;
          return S_OK;
        },
        kOwnProcess);
    return volume.SetSessionVolume(pid, level);
  }

  // Every object the code could have obtained is back at the test's own
  // reference: each interface it got was released exactly once.
  void ExpectAllReleased() {
    EXPECT_TRUE(enumerator.Balanced()) << "enumerator refs " << enumerator.refs();
    EXPECT_TRUE(enumerator.device.Balanced()) << "device refs " << enumerator.device.refs();
    EXPECT_TRUE(manager().Balanced()) << "manager refs " << manager().refs();
    EXPECT_TRUE(sessionList().Balanced()) << "session list refs " << sessionList().refs();
    EXPECT_TRUE(manager().defaultSession.Balanced()) << "default session refs";
    // Sessions the code skipped are checked too: a path that gives up halfway must still release
    // what it had obtained.
    for (size_t i = 0; i < sessionList().sessions.size(); ++i) {
      EXPECT_TRUE(sessionList().sessions[i]->Balanced()) << "session " << i << " refs "
                                                         << sessionList().sessions[i]->refs();
    }
  }

  FakeEnumerator enumerator;
  HRESULT createResult = S_OK;
  int created = 0;
};

TEST_F(SessionVolumeTest, SetsEverySessionOfTheProcessAndNoOther) {
  FakeSession& other1 = AddSession(100);
  FakeSession& own1 = AddSession(kOwnProcess);
  FakeSession& other2 = AddSession(7);
  FakeSession& own2 = AddSession(kOwnProcess);
  FakeSession& own3 = AddSession(kOwnProcess);

  // The result is 1 although three sessions are set: it reports an outcome and is not a count of
  // sessions.
  EXPECT_EQ(Set(kOwnProcess, 0.3f), 1);
  for (FakeSession* own : {&own1, &own2, &own3}) {
    EXPECT_FLOAT_EQ(own->volume, 0.3f);
    EXPECT_EQ(own->setCalls, 1);
    EXPECT_FALSE(own->setWithContext);
  }
  EXPECT_EQ(other1.setCalls + other2.setCalls, 0);
  EXPECT_EQ(manager().defaultCalls, 0);  // sessions were found: no fallback
  EXPECT_EQ(created, 1);
  EXPECT_EQ(enumerator.flow, eRender);
  EXPECT_EQ(enumerator.role, eMultimedia);
  EXPECT_TRUE(enumerator.device.askedForManager2);
  EXPECT_EQ(enumerator.device.context, 7u);
  EXPECT_FALSE(enumerator.device.withParameters);
  ExpectAllReleased();
}

struct EarlyFailure {
  const char* name;
  // The failures are ordered along the path the code takes, and each one leaves the later objects
  // unreached.
  int step;  // 1 enumerator, 2 endpoint, 3 activation
};

class SessionVolumeEarlyFailureTest : public SessionVolumeTest,
                                      public ::testing::WithParamInterface<EarlyFailure> {};

TEST_P(SessionVolumeEarlyFailureTest, ReturnsZeroAndChangesNothing) {
  // A session that would match is present, so a set made despite the failure would be noticed.
  FakeSession& own = AddSession(kOwnProcess);
  switch (GetParam().step) {
    case 1: createResult = REGDB_E_CLASSNOTREG; break;
    case 2: enumerator.endpointResult = E_NOTFOUND; break;
    default: enumerator.device.activateResult = E_ACCESSDENIED; break;
  }
  EXPECT_EQ(Set(kOwnProcess, 0.5f), 0);
  EXPECT_EQ(own.setCalls, 0);
  // No manager was obtained in any of the three cases, so the default session cannot be asked for
  // either.
  EXPECT_EQ(manager().defaultCalls, 0);
  ExpectAllReleased();
}

// The last argument takes each test's name from the case. GoogleTest needs these names unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Steps, SessionVolumeEarlyFailureTest,
                         ::testing::Values(EarlyFailure{"NoEnumerator", 1},
                                           EarlyFailure{"NoDefaultEndpoint", 2},
                                           EarlyFailure{"NoSessionManager", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionVolumeTest, WithoutASessionListSetsTheDefaultSessionAndReturnsZero) {
  manager().listResult = E_NOTIMPL;  // as Wine 8 answers
  // The result is 0 even though the default session does get the level: without a list the
  // fallback works but is not reported as success.
  EXPECT_EQ(Set(kOwnProcess, 0.4f), 0);
  EXPECT_EQ(manager().defaultCalls, 1);
  EXPECT_TRUE(manager().defaultGuidWasNull);
  EXPECT_EQ(manager().defaultFlags, 0u);  // not cross-process
  EXPECT_FLOAT_EQ(manager().defaultSession.volume, 0.4f);
  ExpectAllReleased();
}

struct NoMatchCase {
  const char* name;
  std::vector<DWORD> pids;
  // Makes GetCount fail after the sessions were added, so the list has entries that the code must
  // not visit.
  bool countFails;
};

class SessionVolumeNoMatchTest : public SessionVolumeTest,
                                 public ::testing::WithParamInterface<NoMatchCase> {};

// Here the list itself was obtained, so the same fallback gives 1, where the test without a list
// gets 0.
TEST_P(SessionVolumeNoMatchTest, FallsBackToTheDefaultSessionAndReturnsOne) {
  for (DWORD pid : GetParam().pids) AddSession(pid);
  if (GetParam().countFails) sessionList().countResult = E_FAIL;
  EXPECT_EQ(Set(kOwnProcess, 0.6f), 1);
  EXPECT_EQ(manager().defaultCalls, 1);
  EXPECT_FLOAT_EQ(manager().defaultSession.volume, 0.6f);
  for (const auto& session : sessionList().sessions) EXPECT_EQ(session->setCalls, 0);
  ExpectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SessionVolumeNoMatchTest,
    ::testing::Values(NoMatchCase{"NoSessionYet", {}, false},
                      NoMatchCase{"OnlyOtherProcesses", {1, 2, 3}, false},
                      NoMatchCase{"CountFailsAndIsTakenAsZero", {kOwnProcess, kOwnProcess}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SessionFailure {
  const char* name;
  int kind;  // 0 GetSession, 1 extended control, 2 process id, 3 volume control, 4 set refused
};

class SessionVolumeSkipTest : public SessionVolumeTest,
                              public ::testing::WithParamInterface<SessionFailure> {};

// The failing session sits between two good ones, so the last one is set only if the loop carries
// on after the failure.
TEST_P(SessionVolumeSkipTest, SkipsOnlyTheFailingSession) {
  FakeSession& first = AddSession(kOwnProcess);
  FakeSession& failing = AddSession(kOwnProcess);
  FakeSession& last = AddSession(kOwnProcess);
  switch (GetParam().kind) {
    // Index 1 is the second session added, the one called failing.
    case 0: sessionList().refusedIndex = 1; break;
    case 1: failing.control2Refused = true; break;
    case 2: failing.processIdResult = E_FAIL; break;
    case 3: failing.volumeRefused = true; break;
    default: failing.setResult = E_INVALIDARG; break;
  }
  EXPECT_EQ(Set(kOwnProcess, 0.2f), 1);
  EXPECT_FLOAT_EQ(first.volume, 0.2f);
  EXPECT_FLOAT_EQ(last.volume, 0.2f);
  EXPECT_FLOAT_EQ(failing.volume, kUntouched);
  // One failing session is no reason for the fallback, as the other two matched the process.
  EXPECT_EQ(manager().defaultCalls, 0);
  ExpectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(Failures, SessionVolumeSkipTest,
                         ::testing::Values(SessionFailure{"GetSession", 0},
                                           SessionFailure{"ExtendedControl", 1},
                                           SessionFailure{"ProcessId", 2},
                                           SessionFailure{"VolumeControl", 3},
                                           SessionFailure{"LevelRefused", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionVolumeTest, AnotherProcessNeverGetsThisProcesssDefaultSession) {
  AddSession(kOwnProcess);
  // Nothing matches 555 and nothing is set, yet the result is 1 because the list could be read.
  // With the list refused, the second call gives 0.
  EXPECT_EQ(Set(555, 0.7f), 1);
  manager().listResult = E_NOTIMPL;
  EXPECT_EQ(Set(555, 0.7f), 0);
  // Checked after both calls: neither an empty match nor a missing list may lead to the default
  // session, which belongs to the calling process.
  EXPECT_EQ(manager().defaultCalls, 0);
  EXPECT_EQ(sessionList().sessions[0]->setCalls, 0);
  ExpectAllReleased();
}

TEST_F(SessionVolumeTest, AFailingFallbackStillKeepsTheResult) {
  manager().defaultResult = E_FAIL;
  EXPECT_EQ(Set(kOwnProcess, 0.1f), 1);
  manager().listResult = E_NOTIMPL;
  EXPECT_EQ(Set(kOwnProcess, 0.1f), 0);
  // One attempt for each call: the fallback was tried both times, and its failure changed neither
  // the 1 nor the 0.
  EXPECT_EQ(manager().defaultCalls, 2);
  ExpectAllReleased();
}

// The system's own objects: the published identifiers reach them and the
// result follows what the system can do. Wine lists no sessions, and hands
// out a new default session object on every request, so the level can be
// read back only where sessions are listed.
TEST(SystemSessionVolumeTest, ReachesTheSystemsSessionManager) {
  // COM must be set up on this thread before the enumerator is created; the CoUninitialize on each
  // way out pairs with it.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  IMMDeviceEnumerator* enumerator = nullptr;
  ASSERT_TRUE(SUCCEEDED(CreateSystemDeviceEnumerator(&enumerator)));
  IMMDevice* device = nullptr;
  if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eMultimedia, &device))) {
    // GTEST_SKIP returns from the test at once, so the enumerator is released and COM closed
    // before it. The zero result without a device is still checked first.
    enumerator->Release();
    CoreAudioSessionVolume volume;
    EXPECT_EQ(volume.SetSessionVolume(GetCurrentProcessId(), 0.5f), 0);
    CoUninitialize();
    GTEST_SKIP() << "no audio output device (start a PulseAudio server with a sink)";
  }
  IAudioSessionManager2* manager = nullptr;
  ASSERT_TRUE(SUCCEEDED(device->Activate(kManager2Iid, CLSCTX_ALL, nullptr,
                                         reinterpret_cast<void**>(&manager))));
  IAudioSessionEnumerator* sessions = nullptr;
  // Asks the system directly whether it lists sessions, and lets that answer decide the expected
  // result instead of assuming a platform.
  const bool listed = SUCCEEDED(manager->GetSessionEnumerator(&sessions));
  if (sessions) sessions->Release();

  CoreAudioSessionVolume volume;
  EXPECT_EQ(volume.SetSessionVolume(GetCurrentProcessId(), 0.25f), listed ? 1 : 0);
  if (listed) {
    ISimpleAudioVolume* simple = nullptr;
    ASSERT_TRUE(SUCCEEDED(manager->GetSimpleAudioVolume(&kNullGuid, FALSE, &simple)));
    float level = -1;
    EXPECT_TRUE(SUCCEEDED(simple->GetMasterVolume(&level)));
    // 0.25 is exact in binary floating point, so the conversion from the literal adds no error to
    // the comparison.
    EXPECT_FLOAT_EQ(level, 0.25f);
    simple->Release();
  }
  // Puts the level of this process back to full, so the quarter volume does not outlast the test;
  // the result is not needed.
  volume.SetSessionVolume(GetCurrentProcessId(), 1.0f);
  // The interfaces must be released before CoUninitialize, since COM objects may not be used after
  // it.
  manager->Release();
  device->Release();
  enumerator->Release();
  CoUninitialize();
}

}  // namespace
}  // namespace qom
