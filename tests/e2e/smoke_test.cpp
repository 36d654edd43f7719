/*
 * Walks through one run of the program with mouse and keyboard input and prints what the window,
 * log, controls, sound recording and settings file show on the way. Only a failed folder copy or a
 * failed start stops it; the other results are printed for a person to read. The steps build on
 * each other: the Add tab is opened before its boxes are used.
 */
#include <gtest/gtest.h>
#include "support/host.h"
#include "support/qom_user.h"
#include "common/gbk_literals.h"
namespace qom::e2e {
TEST(Smoke, Basics) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  QomUser user(folder);
  bool started = user.Start();
  printf("started=%d window=%p log=[%s]\n", started, (void*)user.Window(), user.Log().c_str());
  HDESK d=GetThreadDesktop(GetCurrentThreadId()); wchar_t nm[100]={}; DWORD n=0; GetUserObjectInformationW(d,UOI_NAME,nm,sizeof nm,&n); printf("desk=%ls\n",nm);
  ASSERT_TRUE(started);
  printf("log=[%s]\n", user.Log().c_str());
  RECT r; GetWindowRect(user.Window(), &r);
  printf("window %ld %ld %ld %ld fg=%d\n", r.left, r.top, r.right, r.bottom, GetForegroundWindow()==user.Window());
  RECT t = TabRect(user.Control("选择夹1"), 1);
  printf("tab1 %ld %ld %ld %ld\n", t.left, t.top, t.right, t.bottom);
  user.ClickTab(kAddTab);
  printf("tab now %d id=[%s]\n", user.CurrentTab(), user.Text("编辑框任务ID").c_str());
  printf("pick %d\n", user.PickItem("组合框1时", 13));
  printf("pick %d\n", user.PickItem("组合框1分", 47));
  printf("vol %d pos=%d label=[%s]\n", user.SetVolume(40), user.SliderPosition(), user.Text("透明标签音量大小").c_str());
  // Mixes a digit with a letter and a minus sign, so that the next line shows what the box keeps.
  user.TypeLoopCount(L"3a-");
  printf("loop=[%s]\n", user.Text("编辑框循环播放次数").c_str());
  printf("shot=%d\n", SaveScreenshot("/tmp/e2e/shot.png", r.left, r.top, r.right-r.left, r.bottom-r.top));
  printf("level=%f\n", SinkLevel(1.0));
  user.PressEsc();
  DWORD code = 9;
  printf("exit=%d code=%lu\n", user.WaitForExit(10000, &code), code);
  printf("ini=[%s]\n", Dump(FileBytes(user.DataFile("qomin.ini"))).c_str());
}
}
