/*
 * Builds the window task manager's two controls, a hidden label and a hidden activity indicator
 * that split one rectangle of the parent, and drives them from the task core's start and end hooks
 * and from ShowInfo. Each change to a control is handed to VCL as a procedure that captures a
 * shared pointer to the manager, so the manager outlives the procedure. The controls are held
 * through QPointer, so each procedure checks for null before touching one. The destructor deletes
 * the controls at once on the main thread and defers their deletion on any other thread.
 */
#include "qevvcl.devexpress.task.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QThread>

using platform::ui::TActivityAnimation;

namespace {

// isCircularDots and any value not listed fall to the default branch and get circular dots.
TActivityAnimation AnimationOf(TIndicatorStyle AStyle) {
  switch (AStyle) {
    case isElasticCircle:
      return TActivityAnimation::ElasticCircle;
    case isGravityDots:
      return TActivityAnimation::GravityDots;
    case isHorizontalDots:
      return TActivityAnimation::HorizontalDots;
    default:
      return TActivityAnimation::CircularDots;
  }
}

// Reports false when no application object exists yet, which sends Dispose down the deleteLater
// path.
bool OnMainThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Null is skipped; it comes from a QPointer that the parent's destruction has already cleared. Off
// the main thread the widget is not deleted directly: deleteLater hands the deletion to the
// widget's own thread.
void Dispose(QWidget* AWidget) {
  if (!AWidget) return;
  if (OnMainThread())
    delete AWidget;
  else
    AWidget->deleteLater();
}

}  // namespace

// isCircularDots and unknown values share the default name, which matches the mapping in
// AnimationOf.
const char* IndicatorStyleClassName(TIndicatorStyle AStyle) {
  switch (AStyle) {
    case isElasticCircle:
      return "TdxActivityIndicatorElasticCircleProperties";
    case isGravityDots:
      return "TdxActivityIndicatorGravityDotsProperties";
    case isHorizontalDots:
      return "TdxActivityIndicatorHorizontalDotsProperties";
    default:
      return "TdxActivityIndicatorCircularDotsProperties";
  }
}

TqevActivityIndicatorTaskManager::TqevActivityIndicatorTaskManager(int ATaskCount,
                                                                   TIndicatorStyle AIndicatorStyle,
                                                                   int ANumberOfLines,
                                                                   const QRect& ABoundsRect, QWidget* AParent)
    : TqevTaskCoreManager(ATaskCount) {
  auto* label = new QLabel(AParent);
  label->hide();
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // A single-line label does not wrap, so longer text is clipped rather than pushed onto a second
  // row.
  label->setWordWrap(ANumberOfLines > 1);
  const int height = ANumberOfLines * QFontMetrics(label->font()).height();
  label->setGeometry(ABoundsRect.left(), ABoundsRect.y() + ABoundsRect.height() - height, ABoundsRect.width(),
                     height);
  FInfoLabel = label;

  auto* indicator = new platform::ui::ActivityIndicator(AParent);
  indicator->hide();
  indicator->SetAnimation(AnimationOf(AIndicatorStyle));
  // The height is clamped at 0 for when the label's lines are taller than the whole rectangle.
  indicator->setGeometry(ABoundsRect.left(), ABoundsRect.top(), ABoundsRect.width(),
                         std::max(0, ABoundsRect.height() - height));
  FActivityIndicator = indicator;
}

TqevActivityIndicatorTaskManager::~TqevActivityIndicatorTaskManager() {
  Dispose(FInfoLabel.data());
  Dispose(FActivityIndicator.data());
}

// The queued procedures hold the manager, so its controls are read only on the main thread and the last
// reference, when it is theirs, is dropped there.
std::shared_ptr<TqevActivityIndicatorTaskManager> TqevActivityIndicatorTaskManager::Me() {
  // The static cast relies on the managed object really being this class, as
  // CreateActivityIndicatorTaskManager creates it.
  return std::static_pointer_cast<TqevActivityIndicatorTaskManager>(Self());
}

void TqevActivityIndicatorTaskManager::ShowInfo(const std::string& AMessage) {
  // The text is converted on the caller's thread and captured by value, so AMessage may be gone
  // before the procedure runs.
  VCL([self = Me(), text = QString::fromStdString(AMessage)] {
    QLabel* label = self->FInfoLabel;
    if (!label) return;
    label->setText(text);
    // Once shown, the label keeps showing each new message until DoInternalEnd hides it.
    if (label->isHidden()) label->show();
  });
}

void TqevActivityIndicatorTaskManager::DoInternalStart() {
  VCL([self = Me()] {
    platform::ui::ActivityIndicator* indicator = self->FActivityIndicator;
    if (!indicator) return;
    indicator->show();
    // raise puts the indicator above any sibling created on the parent after it.
    indicator->raise();
    indicator->StartAnimation();
  });
}

void TqevActivityIndicatorTaskManager::DoInternalEnd() {
  VCL([self = Me()] {
    // The label is hidden even when the indicator has already been destroyed.
    if (QLabel* label = self->FInfoLabel) label->hide();
    platform::ui::ActivityIndicator* indicator = self->FActivityIndicator;
    if (!indicator) return;
    indicator->StopAnimation();
    indicator->hide();
  });
}

std::shared_ptr<IqevActivityIndicatorTaskManager> CreateActivityIndicatorTaskManager(
    int ATaskCount, QWidget* AParent, const QRect& ABoundsRect, TIndicatorStyle AIndicatorStyle,
    int ANumberOfLines) {
  // The factory takes the parent and bounds before the style and line count, and the constructor
  // takes them the other way round, so the arguments are reordered here.
  return std::make_shared<TqevActivityIndicatorTaskManager>(ATaskCount, AIndicatorStyle, ANumberOfLines,
                                                            ABoundsRect, AParent);
}
