// One running Vexon per user: "VEXON32" is a lock and a socket in the
// configuration directory. A second start asks the running one to come
// forward and ends.
#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <string>

class QSocketNotifier;

class SingleInstance : public QObject {
 public:
  SingleInstance();
  ~SingleInstance() override;
  // true when this process is the one instance; otherwise the running one
  // has been asked to come forward.
  bool Acquire();
  // The window raised when another start asks.
  void SetWindow(QWidget* window) { window_ = window; }
  // Frees the lock and removes the socket (also done by the destructor).
  void Release();

 private:
  void Accept();
  std::string lock_path_, socket_path_;
  int lock_fd_ = -1, listen_fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QPointer<QWidget> window_;
};
