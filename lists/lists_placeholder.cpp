// The image list logic lands here.
