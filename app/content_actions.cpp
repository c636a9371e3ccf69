// SPDX-License-Identifier: Apache-2.0
#include "app/content_actions.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QSaveFile>
#include <QToolButton>

#include "app/contact_card.h"
#include "app/content_address.h"
#include "app/content_type.h"
#include "app/elided_label.h"
#include "app/file_dialog.h"
#include "app/message_box.h"

using namespace qr2d::engine;

namespace {

// Tells what the current text holds and offers the actions that suit it. showContent() parses the
// text and keeps the content, its address and the path of nmcli; offerActions() derives the state
// of the buttons from these, and the slots work on the same fields. Outcomes leave through the
// reported signal. Opening addresses, finding nmcli and running it go through hooks_, which
// setHooks() can replace.
const QString kContactFilter = QStringLiteral("vCard (*.vcf)");

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The order of these calls, which is that of the member declarations, is also the order of the
// buttons in the row and for Tab. addContentAction() runs before text_, content_ and address_ are
// constructed and must not read them; offerActions() therefore waits for the body.
ContentActions::ContentActions(QWidget* parent)
    : QWidget(parent),
      hooks_(DesktopHooks::System(this)),
      words_(new ElidedLabel),
      openLink_(addContentAction("openLink", QStringLiteral("Open link"), Qt::CTRL | Qt::Key_L, &ContentActions::openLink)),
      copyPassword_(addContentAction("copyPassword", QStringLiteral("Copy password"), Qt::CTRL | Qt::SHIFT | Qt::Key_P,
                                     &ContentActions::copyPassword)),
      connect_(addContentAction("connect", QStringLiteral("Connect"), Qt::CTRL | Qt::SHIFT | Qt::Key_N, &ContentActions::connectWifi)),
      saveContact_(addContentAction("saveContact", QStringLiteral("Save contact..."), Qt::CTRL | Qt::SHIFT | Qt::Key_S,
                                    &ContentActions::saveContact)),
      openMap_(addContentAction("openMap", QStringLiteral("Open map"), Qt::CTRL | Qt::Key_M, &ContentActions::openAddress)),
      call_(addContentAction("call", QStringLiteral("Call"), Qt::CTRL | Qt::SHIFT | Qt::Key_T, &ContentActions::openAddress)),
      write_(addContentAction("write", QStringLiteral("Write"), Qt::CTRL | Qt::SHIFT | Qt::Key_E, &ContentActions::openAddress)) {
  words_->setObjectName(QStringLiteral("contentWords"));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(words_, 1);
  // The buttons are made without a parent; adding them to the row gives them to this widget.
  for (QToolButton* button : buttons_) row->addWidget(button);
  // As high with buttons as without: the boxes around keep still.
  setMinimumHeight(buttons_.front()->sizeHint().height());
  offerActions();
}

// Tool buttons underline no letter, so each action has a key of its own;
// it works while its button is shown.
QAction* ContentActions::addContentAction(const char* name, const QString& text, const QKeySequence& key,
                                          void (ContentActions::*slot)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
  action->setShortcut(key);
  // The key works wherever the focus is in the window. The action reaches the window through its
  // button, to which setDefaultAction() adds it.
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, slot);
  auto* button = new QToolButton;
  button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
  button->setDefaultAction(action);
  button->setFocusPolicy(Qt::StrongFocus);
  // A button follows its action's text and state, but not whether it is shown.
  connect(action, &QAction::visibleChanged, button, [button, action] { button->setVisible(action->isVisible()); });
  buttons_ << button;
  return action;
}

void ContentActions::setHooks(DesktopHooks hooks) {
  hooks_ = std::move(hooks);
  // The path of nmcli came from the old hooks, so the text in hand is worked out again with the
  // new ones.
  showContent(text_);
}

// Each step feeds the next: the address comes from the content, and offerActions() reads the
// content, the address and nmcli_, so it has to come last.
void ContentActions::showContent(const QString& text) {
  text_ = text;
  content_ = ContentOf(text);
  address_ = ContentAddress(content_);
  // Looked up afresh for each Wi-Fi text, so an nmcli installed meanwhile is found the next time.
  // For other contents the path is cleared, and connectWifi() then does nothing.
  nmcli_ = content_.type == ContentType::kWifi ? hooks_.findProgram(QStringLiteral("nmcli")) : QString();
  words_->setFullText(ContentWords(content_));
  offerActions();
}

QString ContentActions::words() const { return words_->fullText(); }

void ContentActions::offerActions() {
  const ContentType type = content_.type;
  const bool hasAddress = !address_.isEmpty();
  // An action that is not offered is disabled as well as hidden, so its key does nothing either.
  const auto offer = [](QAction* action, bool offered, bool enabled = true) {
    action->setVisible(offered);
    action->setEnabled(offered && enabled);
  };
  // A link that ContentAddress() refuses, such as one that is neither http nor https, still has
  // the type kUrl but an empty address, and so gets no button.
  offer(openLink_, type == ContentType::kUrl && hasAddress);
  offer(copyPassword_, type == ContentType::kWifi && !content_.wifi.password.empty());
  // connecting_ affects only the enabled state: during an attempt the button stays in its place,
  // greyed.
  offer(connect_, type == ContentType::kWifi && !nmcli_.isEmpty(), !connecting_);
  offer(saveContact_, type == ContentType::kContact);
  offer(openMap_, type == ContentType::kGeo && hasAddress);
  offer(call_, type == ContentType::kTel && hasAddress);
  offer(write_, (type == ContentType::kEmail || type == ContentType::kSms) && hasAddress);

  const QString shown = address_.toDisplayString();
  openLink_->setToolTip(QStringLiteral("Open %1 in the web browser, once asked").arg(shown));
  openMap_->setToolTip(QStringLiteral("Show the place in the map program"));
  // The path is the address without scheme and query: tel:123 shows as 123.
  call_->setToolTip(QStringLiteral("Call %1").arg(address_.path()));
  write_->setToolTip(type == ContentType::kSms ? QStringLiteral("Write a text message to %1").arg(address_.path())
                                               : QStringLiteral("Write an e-mail to %1").arg(address_.path()));
  copyPassword_->setToolTip(QStringLiteral("Copy the network's password"));
  connect_->setToolTip(QStringLiteral("Connect to the network through NetworkManager"));
  saveContact_->setToolTip(QStringLiteral("Save the contact as a vCard file"));
}

QList<QWidget*> ContentActions::tabOrder() const { return {buttons_.begin(), buttons_.end()}; }

// Asked every time: a symbol can hold any address, and a look is not enough
// to tell where it leads.
void ContentActions::openLink() {
  if (address_.isEmpty()) return;
  const QString shown = address_.toDisplayString();
  if (!AskYesNo(this, QStringLiteral("Open this address in the web browser?\n\n%1").arg(shown))) return;
  if (!hooks_.openUrl(address_)) emit reported(QStringLiteral("Cannot open %1: no web browser is set up").arg(shown));
}

void ContentActions::copyPassword() {
  QGuiApplication::clipboard()->setText(Text(content_.wifi.password));
  // The report goes to the status bar and the log, so it names the network and leaves the password
  // out.
  emit reported(QStringLiteral("The password of %1 copied").arg(Text(content_.wifi.ssid)));
}

void ContentActions::connectWifi() {
  // One attempt at a time: connecting_ stays set until the callback below has run, even when
  // another text is shown meanwhile.
  if (nmcli_.isEmpty() || connecting_) return;
  const WifiContent& wifi = content_.wifi;
  const QString ssid = Text(wifi.ssid);
  // Each value is an entry of its own, so a network name with spaces stays one argument. A hidden
  // network Home with a password gives: device wifi connect Home password, the password, hidden
  // yes.
  QStringList arguments{QStringLiteral("device"), QStringLiteral("wifi"), QStringLiteral("connect"), ssid};
  if (!wifi.password.empty()) arguments << QStringLiteral("password") << Text(wifi.password);
  if (wifi.hidden) arguments << QStringLiteral("hidden") << QStringLiteral("yes");
  // Set before runProgram(), so that a callback made at once still leaves it false at the end.
  connecting_ = true;
  offerActions();
  emit reported(QStringLiteral("Connecting to %1...").arg(ssid));
  // The name is captured by value, because content_ may hold another text when nmcli ends.
  // offerActions() then sets the buttons for whatever is shown at that moment.
  hooks_.runProgram(nmcli_, arguments, [this, ssid](bool ok, const QString& said) {
    connecting_ = false;
    offerActions();
    if (ok) {
      emit reported(QStringLiteral("Connected to %1").arg(ssid));
    } else {
      emit reported(QStringLiteral("Cannot connect to %1: %2").arg(ssid, said.isEmpty() ? QStringLiteral("nmcli failed") : said));
    }
  });
}

void ContentActions::saveContact() {
  QString path = GetSaveFileName(this, kContactFilter, ContactFileName(content_.contact));
  if (path.isEmpty()) return;
  // "jane" becomes "jane.vcf", while "jane.txt" is kept as the user typed it.
  if (QFileInfo(path).suffix().isEmpty()) {
    path += QStringLiteral(".vcf");
    // The chooser asked about the name without it.
    if (QFileInfo::exists(path) && !AskYesNo(this, QStringLiteral("%1 exists already. Replace it?").arg(path))) return;
  }
  const QByteArray card = ContactCard(text_, content_.contact);
  // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
  // leaves an existing file as it was.
  QSaveFile file(path);
  // The steps run from left to right and stop at the first failure; a short write counts as one.
  if (!file.open(QIODevice::WriteOnly) || file.write(card) != card.size() || !file.commit()) {
    emit reported(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return;
  }
  emit reported(QStringLiteral("Contact saved as %1").arg(path));
}

// Serves the map, call and write actions alike: the scheme of the address decides which program
// gets it. Unlike openLink(), it does not ask first.
void ContentActions::openAddress() {
  if (address_.isEmpty()) return;
  if (!hooks_.openUrl(address_))
    emit reported(QStringLiteral("No program here opens %1: addresses").arg(address_.scheme()));
}
